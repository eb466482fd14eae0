#!/usr/bin/env bash
# with-keyring leaves nothing of its private session running once the command has ended: what the
# session started in the background with the command's output (as the bus starts a keyring daemon
# for a call) would hold the test runner's pipe open. What ignores a polite stop goes too.
set -euo pipefail
root=${1:?source root}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

cat >"$dir/leave-polite" <<'SH'
sleep 600 &
echo $! >"$1"
SH
cat >"$dir/leave-deaf" <<'SH'
(trap '' TERM; exec sleep 600) &
echo $! >"$1"
SH

alive() { [ -e "/proc/$1" ] && [ "$(awk '{print $3}' "/proc/$1/stat" 2>/dev/null)" != Z ]; }

failed=0
for kind in polite deaf; do
  "$root/tests/support/with-keyring" bash "$dir/leave-$kind" "$dir/$kind.pid" >"$dir/$kind.out"
  pid=$(cat "$dir/$kind.pid")
  if alive "$pid"; then
    echo "FAIL: the $kind background process $pid outlived with-keyring" \
      "(state $(awk '{print $3}' "/proc/$pid/stat" 2>/dev/null), waiting in $(cat "/proc/$pid/wchan" 2>/dev/null))" >&2
    kill -KILL "$pid" 2>/dev/null || true
    failed=1
  else
    echo "ok: the $kind background process ended with the session"
  fi
done
exit "$failed"
