#!/usr/bin/env bash
# The Windows build renders the demo take exactly as the Linux build does: the
# render tool and the DLL under Wine against the tool and the .so on Linux,
# event for event and sample for sample, plain and with the diagnostic stream.
# With two plug-in files, the Linux one and the DLL (as Wine names it), both
# renders load those instead of the plug-in beside each tool.
# usage: compare_renders.sh LINUX-RENDER WINE-RUNNER WINDOWS-RENDER.exe [LINUX-PLUGIN WINDOWS-PLUGIN]
set -uo pipefail
linux_render=$1
wine_run=$2
windows_render=$3
linux_plugin=()
windows_plugin=()
if [ $# -ge 5 ]; then
  linux_plugin=(--plugin "$4")
  windows_plugin=(--plugin "$5")
  if [ ! -f "$4" ]; then
    echo "no Linux plug-in at $4: build the default preset first"
    exit 77
  fi
fi
if [ ! -x "$linux_render" ]; then
  echo "no Linux render tool at $linux_render: build the default preset first"
  exit 77
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/tamborix-renders.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

status=0
compare() {
  local name=$1
  shift
  "$linux_render" --demo --quiet "${linux_plugin[@]}" --events "linux-$name.csv" -o "linux-$name.mid" "$@" || { echo "FAIL: Linux render ($name)"; status=1; return; }
  "$wine_run" "$windows_render" --demo --quiet "${windows_plugin[@]}" --events "windows-$name.csv" -o "windows-$name.mid" "$@" ||
    { echo "FAIL: Windows render ($name)"; status=1; return; }
  local events
  events=$(grep -c '^[0-9]' "linux-$name.csv")
  echo "$name: $events events from Linux"
  [ "$events" -ge 40 ] || { echo "FAIL: the demo take gave only $events events ($name)"; status=1; }
  if ! cmp -s "linux-$name.csv" "windows-$name.csv"; then
    echo "FAIL: the event streams differ ($name):"
    diff "linux-$name.csv" "windows-$name.csv" | head -n 20
    status=1
  fi
  cmp -s "linux-$name.mid" "windows-$name.mid" || { echo "FAIL: the MIDI files differ ($name)"; status=1; }
}
compare notes
compare diagnostics --set Debug=On
exit $status
