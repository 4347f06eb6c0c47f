#!/usr/bin/env bash
# scripts/test with a test filter, in a copy of the script whose build and checks stand in for
# the real ones, over one real test program: a filter that matches none of the chosen
# programs' tests fails and says so; one that matches a test runs it and passes.
#
#   test-filter.sh <source tree> <a test program>
set -euo pipefail
source=$1
program=$2
here=$(mktemp -d)
trap 'rm -rf "$here"' EXIT
mkdir -p "$here/scripts" "$here/tests/support" "$here/build"
cp "$source/scripts/test" "$here/scripts/"
cp "$source/tests/support/bus-without-services.conf" "$here/tests/support/"
# Installing, checking and building are the real script's business, not this test's.
for tool in setup check-includes format build; do
  printf '#!/bin/sh\nexit 0\n' >"$here/scripts/$tool"
  chmod +x "$here/scripts/$tool"
done
name=$(basename "$program")
printf 'add_test(%s "%s")\n' "$name" "$program" >"$here/build/CTestTestfile.cmake"

# A test the program has.
first=$("$program" --gtest_list_tests | awk '/^[^ ]/ { suite = $1 } /^  / && !found { print suite $1; found = 1 }')
[ -n "$first" ] || { echo "test-filter.sh: $name lists no test" >&2; exit 1; }

status=0
GTEST_FILTER=NoSuchSuite.NoSuchTest "$here/scripts/test" -R "$name" >"$here/none.out" 2>&1 || status=$?
if [ "$status" -eq 0 ]; then
  echo "test-filter.sh: a filter that matches no test passed:" >&2
  cat "$here/none.out" >&2
  exit 1
fi
if ! grep -q "GTEST_FILTER=NoSuchSuite.NoSuchTest matches no test" "$here/none.out"; then
  echo "test-filter.sh: a filter that matches no test failed without saying so:" >&2
  cat "$here/none.out" >&2
  exit 1
fi
GTEST_FILTER=$first "$here/scripts/test" -R "$name" >"$here/one.out" 2>&1 || {
  echo "test-filter.sh: GTEST_FILTER=$first failed:" >&2
  cat "$here/one.out" >&2
  exit 1
}
echo "test-filter.sh: a filter that matches nothing fails, saying so; GTEST_FILTER=$first passes"
