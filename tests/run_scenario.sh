#!/usr/bin/env bash
# Runs a scenario and compares its event log with the expected one beside it
# (NAME.scn -> NAME.log); the expected exit status is in a first line
# "# status N" of the scenario (default 0).
set -uo pipefail
player="$1"
scenario="$2"
shift 2
expected="${scenario%.scn}.log"
want=$(sed -n '1s/^# status \([0-9]*\).*/\1/p' "$scenario")
want=${want:-0}
actual=$(mktemp)
trap 'rm -f "$actual"' EXIT
"$player" --headless --script "$scenario" "$@" >"$actual"
status=$?
if [ "$status" -ne "$want" ]; then
    echo "exit status $status, expected $want"
    cat "$actual"
    exit 1
fi
if [ -f "$expected" ] && ! diff -u "$expected" "$actual"; then
    echo "the event log differs from $expected"
    exit 1
fi
exit 0
