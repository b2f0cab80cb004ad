#!/usr/bin/env bash
# two-orders.sh TEST_PROGRAM: runs every test of a GoogleTest program in two shuffled orders
# (fixed seeds, so that a failure can be replayed) and fails unless each test passes in both.
# A test that passes alone but fails after some other test has run leans on state that the
# reset between tests does not cover.
set -uo pipefail
program=$1
status=0
for seed in 101 202; do
  log=$(mktemp)
  "$program" --gtest_shuffle --gtest_random_seed="$seed" --gtest_brief=1 >"$log" 2>&1
  rc=$?
  if [ $rc -ne 0 ]; then
    echo "$(basename "$program") in the order of seed $seed:"
    grep -E '^\[  FAILED  \]|Failure|error' "$log" | head -n 40
    status=1
  fi
  rm -f "$log"
done
exit $status
