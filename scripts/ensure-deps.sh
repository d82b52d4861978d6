#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need. As root it runs
# apt-get itself; otherwise it prints the exact command and stops.
#   ensure-deps.sh                     the build and the Linux tests
#   ensure-deps.sh --extras            also the Windows build with its Wine tests
#                                      and the real hosts; when not root, only a
#                                      note (those tests are then skipped)
#   ensure-deps.sh --bench             also what the benchmarks compare with and
#                                      play: the peer plug-in and the recorded
#                                      kits; when not root, only a note
set -euo pipefail
extras=0
[ "${1:-}" = --extras ] && extras=1
[ "${1:-}" = --bench ] && extras=2

# Packages needed for building and testing (command or file they provide).
packages=(
  cmake g++ make pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libsndfile1-dev libstb-dev fonts-liberation2
  libx11-dev libxtst-dev xvfb
  clang libclang-rt-14-dev
)
# Windows build (cross compiler, GoogleTest sources), Wine, and the hosts that
# load the Linux plug-in in the tests (Ardour, Qtractor).
extra_packages=(g++-mingw-w64-x86-64-posix googletest wine wine64 ardour qtractor jackd2)
[ $extras -eq 1 ] && packages+=("${extra_packages[@]}")
# The benchmarks: LSP's trigger plug-in to compare with, recorded snares and
# the General MIDI kit's kick and hi-hat bleed for the recorded take.
bench_packages=(lsp-plugins-vst hydrogen-drumkits fluidsynth fluid-soundfont-gm)
[ $extras -eq 2 ] && packages+=("${bench_packages[@]}")

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

cmd="apt-get install -y --no-install-recommends ${missing[*]}"
if [ "$(id -u)" -ne 0 ] && [ $extras -ne 0 ]; then
  echo "Not installed: ${missing[*]}; the tests and benchmarks that need them are skipped." >&2
  echo "  To run them: sudo apt-get update && sudo $cmd" >&2
  exit 0
fi
if [ "$(id -u)" -ne 0 ]; then
  echo "Missing packages. Install them with:" >&2
  echo "  sudo apt-get update && sudo $cmd" >&2
  exit 1
fi
echo "Installing: ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
apt-get update -q >/dev/null
$cmd
