#!/usr/bin/env bash
# with-display gives every command a private X server, even on a developer's desktop: with DISPLAY
# at a running X server (standing in for the desktop) and WAYLAND_DISPLAY set, the command's window
# opens on a display of its own and never on the desktop's, two commands side by side get two
# displays, the screen has the size GAME_DISPLAY_SCREEN asks for, and the private server ends with
# the wrapper, whether the command ends or the wrapper is stopped or killed.
set -euo pipefail
root=${1:?source root}
wrapper="$root/tests/support/with-display"
dir=$(mktemp -d)
desktop=
cleanup() {
  [ -z "$desktop" ] || kill "$desktop" 2>/dev/null || true
  rm -rf "$dir"
}
trap cleanup EXIT

failed=0
fail() {
  echo "FAIL: $*" >&2
  failed=1
}
alive() { [ -e "/proc/$1" ] && [ "$(awk '{print $3}' "/proc/$1/stat" 2>/dev/null)" != Z ]; }
# Waits for the process to end; the bound (0.05 s a turn) is only a watchdog.
ended() {
  for _ in $(seq 1 2400); do
    alive "$1" || return 0
    sleep 0.05
  done
  return 1
}
# The private server of a running wrapper.
server_of() { pgrep -P "$1" -x Xvfb; }

# The desktop: a running X server the caller's DISPLAY points at.
mkfifo "$dir/desktop-number"
Xvfb -displayfd 3 -nolisten tcp -screen 0 640x480x24 3>"$dir/desktop-number" >"$dir/desktop.log" 2>&1 &
desktop=$!
read -r -t 300 number <"$dir/desktop-number" || { cat "$dir/desktop.log" >&2; exit 1; }
export DISPLAY=":$number" WAYLAND_DISPLAY=wayland-desktop DBUS_SESSION_BUS_ADDRESS="unix:path=$dir/desktop-bus"
windows() { xwininfo -display "$DISPLAY" -root -children | grep -c '^ *0x' || true; }
before=$(windows)

# A command that tells its display and process, then waits until it is told to end.
cat >"$dir/hold" <<'SH'
echo "$DISPLAY $$ $XAUTHORITY" >"$1"
read -r _ <"$2"
exit 7
SH
# hold <name>: starts one under the wrapper; sets held (its display), child, auth and wrapped.
hold() {
  mkfifo "$dir/$1.ready" "$dir/$1.go"
  "$wrapper" bash "$dir/hold" "$dir/$1.ready" "$dir/$1.go" &
  wrapped=$!
  read -r -t 300 held child auth <"$dir/$1.ready"
}

# A window the command opens, on its own display and not the desktop's.
cat >"$dir/probe.py" <<'PY'
import ctypes, os, subprocess, sys
from ctypes import c_char_p, c_int, c_uint, c_ulong, c_void_p
x = ctypes.CDLL("libX11.so.6")
x.XOpenDisplay.restype, x.XOpenDisplay.argtypes = c_void_p, [c_char_p]
x.XDefaultRootWindow.restype, x.XDefaultRootWindow.argtypes = c_ulong, [c_void_p]
x.XCreateSimpleWindow.restype = c_ulong
x.XCreateSimpleWindow.argtypes = [c_void_p, c_ulong, c_int, c_int, c_uint, c_uint, c_uint, c_ulong, c_ulong]
x.XStoreName.argtypes = [c_void_p, c_ulong, c_char_p]
x.XMapWindow.argtypes = [c_void_p, c_ulong]
x.XSync.argtypes = [c_void_p, c_int]
display = x.XOpenDisplay(None)
if not display:
    sys.exit("cannot open " + os.environ.get("DISPLAY", "no display"))
window = x.XCreateSimpleWindow(display, x.XDefaultRootWindow(display), 0, 0, 64, 64, 0, 0, 0)
x.XStoreName(display, window, b"with-display probe")
x.XMapWindow(display, window)
x.XSync(display, 0)
for name in (os.environ["DISPLAY"], sys.argv[1]):
    found = subprocess.run(["xwininfo", "-display", name, "-name", "with-display probe"],
                           capture_output=True).returncode == 0
    print(name, "shows" if found else "lacks", "the probe")
for variable in ("DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS"):
    print(variable, os.environ.get(variable, "unset"))
PY

hold first
first=$held
"$wrapper" python3 "$dir/probe.py" "$DISPLAY" >"$dir/probe.out" || fail "the probe did not run: $(cat "$dir/probe.out")"
probe=$(awk '$1 == "DISPLAY" { print $2 }' "$dir/probe.out")
grep -qxF "$probe shows the probe" "$dir/probe.out" || fail "the probe's window is not on its own display"
grep -qxF "$DISPLAY lacks the probe" "$dir/probe.out" || fail "the probe's window opened on the desktop"
grep -qxF "WAYLAND_DISPLAY unset" "$dir/probe.out" || fail "the command saw the desktop's WAYLAND_DISPLAY"
grep -qxF "DBUS_SESSION_BUS_ADDRESS unset" "$dir/probe.out" || fail "the command saw the desktop's session bus"
[ "$first" != "$DISPLAY" ] || fail "the command ran on the desktop's display $DISPLAY"
if [ "$probe" = "$DISPLAY" ] || [ "$probe" = "$first" ]; then
  fail "commands side by side shared a display ($first, $probe; desktop $DISPLAY)"
fi
[ "$(windows)" = "$before" ] || fail "windows appeared on the desktop ($before before, $(windows) after)"

# The command's status is the wrapper's, and its server is gone when the wrapper returns.
server=$(server_of "$wrapped")
echo >"$dir/first.go"
status=0
wait "$wrapped" || status=$?
[ "$status" = 7 ] || fail "with-display ended $status where its command ended 7"
! alive "$server" || fail "the server of $first outlived with-display"

# The screen is of the size the caller asks for (a program drawn at twice its points needs more
# than the default).
size=$(GAME_DISPLAY_SCREEN=1664x1664x24 "$wrapper" sh -c 'xdpyinfo | awk "/dimensions:/ { print \$2 }"')
[ "$size" = 1664x1664 ] || fail "GAME_DISPLAY_SCREEN 1664x1664x24 gave a screen of ${size:-no size}"

# Stopped or killed, the wrapper takes its server along (a killed one through the kernel, as no
# trap runs); a stopped one takes its command too.
for signal in TERM KILL; do
  hold "$signal"
  server=$(server_of "$wrapped")
  kill "-$signal" "$wrapped"
  wait "$wrapped" 2>/dev/null || true
  ended "$server" || fail "the server of $held outlived with-display killed by $signal"
  if [ "$signal" = TERM ]; then
    ended "$child" || fail "the command outlived with-display stopped by TERM"
  fi
  kill "$child" 2>/dev/null || true
  # A killed wrapper runs no trap to remove its folder.
  [ "$signal" != KILL ] || rm -rf "$(dirname "$auth")"
done

[ "$failed" = 1 ] ||
  echo "ok: private displays ($first, $probe) beside the desktop's $DISPLAY, none outlived its wrapper"
exit "$failed"
