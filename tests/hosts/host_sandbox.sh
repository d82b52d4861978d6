# Sourced by the host tests: a throwaway home with a copy of the plug-in.
# The copy's time stamp lies a few seconds back, so that a host's cache written
# now is newer than the plug-in by whole seconds (Ardour ignores a cache that
# is not).
sandbox=$(mktemp -d "${TMPDIR:-/tmp}/tamborix-host.XXXXXX")
trap 'rm -rf "$sandbox"' EXIT
export HOME="$sandbox/home" XDG_CACHE_HOME="$sandbox/home/.cache" XDG_CONFIG_HOME="$sandbox/home/.config"
export QT_QPA_PLATFORM=offscreen
mkdir -p "$HOME" "$sandbox/vst"
plugin="$sandbox/vst/$(basename "$1")"
cp "$1" "$plugin"
touch -d "@$(( $(date +%s) - 5 ))" "$plugin"

fail() { echo "FAIL: $*"; status=1; }
status=0
# expect TEXT PATTERN WHAT: fails unless the extended regular expression matches.
expect() { grep -Eq -- "$2" <<<"$1" || fail "$3 (looked for /$2/)"; }

# session_report SCANNER ARDOUR-LUA SCRIPT.lua: scans the plug-in as Ardour does
# when asked to look for new plug-ins (a session only reads the scanner's
# cache), then runs the script in the sandbox; prints what the script printed.
session_report() {
  export LXVST_PATH="$sandbox/vst"
  LD_LIBRARY_PATH="$(dirname "$1")${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}" \
    timeout 60 "$1" -f "$plugin" >/dev/null 2>&1
  (cd "$sandbox" && timeout 120 "$2" "$3" 2>&1)
}
