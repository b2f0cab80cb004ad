#!/usr/bin/env bash
# The floor check fails on each kind of reach upwards planted in a copy of the tree: a quoted
# include, an angle include, an include from a file in a subfolder, a DEPS entry; and it passes
# on the copy as it is, and on a system header in angle brackets.
set -uo pipefail
source_dir=$1
scratch=$2/floors-check
failures=0

fresh_copy() {
  rm -rf "$scratch"
  mkdir -p "$scratch/scripts"
  cp "$source_dir/CMakeLists.txt" "$scratch/"
  cp "$source_dir/scripts/check-floors" "$scratch/scripts/"
  cp -r "$source_dir/src" "$scratch/"
}
expect() {  # expect pass|fail DESCRIPTION
  local want=$1 what=$2 out rc
  out=$("$scratch/scripts/check-floors" "$scratch" 2>&1)
  rc=$?
  if { [ "$want" = pass ] && [ $rc -ne 0 ]; } || { [ "$want" = fail ] && [ $rc -eq 0 ]; }; then
    echo "FAILED: $what: the check should $want; it printed:"
    echo "$out"
    failures=$((failures + 1))
  else
    echo "ok: $what"
  fi
}

fresh_copy
expect pass "the tree as it is"
echo '#include <sys/stat.h>' >>"$scratch/src/host/clock.cpp"
expect pass "a system header in angle brackets"

fresh_copy
echo '#include "editor/listing/listing.h"' >>"$scratch/src/host/clock.cpp"
expect fail "a quoted include of a floor above"

fresh_copy
echo '#include <editor/listing/listing.h>' >>"$scratch/src/host/clock.cpp"
expect fail "an angle include of a floor above"

fresh_copy
mkdir -p "$scratch/src/host/deep/er"
echo '#include "database/files_database.h"' >"$scratch/src/host/deep/er/planted.cpp"
expect fail "an include in a file of a subfolder"

fresh_copy
sed -i 's/^tk_library(tk_text DEPS tk_host tk_runtime)/tk_library(tk_text DEPS tk_host tk_runtime tk_editor)/' \
  "$scratch/src/text/CMakeLists.txt"
grep -q tk_editor "$scratch/src/text/CMakeLists.txt" || { echo "FAILED: could not plant the DEPS entry"; failures=$((failures + 1)); }
expect fail "a library named in DEPS above its floor"

rm -rf "$scratch"
[ "$failures" -eq 0 ]
