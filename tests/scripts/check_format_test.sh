#!/usr/bin/env bash
# scripts/check-format names exactly the files that differ from the tree's style and fails on them;
# files that match pass.
set -euo pipefail
root=${1:?source root}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

# Formatted as the tree's style wants: four-space indent, left-bound pointers.
cat >"$dir/formatted.cpp" <<'CPP'
#include <string>

namespace demo {

int length(const std::string* text) {
    if (!text) return 0;
    return static_cast<int>(text->size());
}

}  // namespace demo
CPP
# The same code with two-space indent and a right-bound pointer.
cat >"$dir/unformatted.cpp" <<'CPP'
#include <string>

namespace demo {

int length(const std::string *text) {
  if (!text) return 0;
  return static_cast<int>(text->size());
}

}  // namespace demo
CPP
printf 'int  main( ){return 0;}\n' >"$dir/cramped.h"

fail() { echo "FAIL: $*" >&2; exit 1; }

out=$("$root/scripts/check-format" "$dir/formatted.cpp" 2>/dev/null) || fail "a formatted file was refused"

status=0
out=$("$root/scripts/check-format" "$dir/formatted.cpp" "$dir/unformatted.cpp" "$dir/cramped.h" 2>/dev/null) || status=$?
[ "$status" -eq 1 ] || fail "unformatted files: exit $status, expected 1"
expected=$(printf '%s\n' "$dir/cramped.h" "$dir/unformatted.cpp" | sort)
[ "$out" = "$expected" ] || fail "listed files: [$out], expected [$expected]"

status=0
"$root/scripts/check-format" "$dir/missing.cpp" >/dev/null 2>&1 || status=$?
[ "$status" -eq 2 ] || fail "a missing file: exit $status, expected 2"
echo "check-format: formatted passes, unformatted fails and is named, a missing file is an error"
