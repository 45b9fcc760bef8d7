#!/bin/sh
# expect.sh EXIT LINE COMMAND: runs the shell command COMMAND and passes when
# it exits with EXIT and its standard error is the one line LINE, an
# extended regular expression matched against the whole line (the command
# line parser's "Run with --help" hint aside). HOST in the
# command names zanquil-host, MODULE the shipped module.
set -u
[ $# -eq 3 ] || { echo "usage: expect.sh EXIT LINE COMMAND" >&2; exit 2; }
expected_exit=$1 line=$2 command=$3
work=$(mktemp -d) || exit 2
trap 'rm -rf "$work"' EXIT
export WORK="$work"
sh -c "$command" 2>"$work/all"
status=$?
grep -vx "Run with --help for more information." "$work/all" >"$work/stderr"
ok=1
if [ "$status" -ne "$expected_exit" ]; then
    echo "exit status $status, expected $expected_exit"
    ok=0
fi
if [ "$(wc -l <"$work/stderr")" -ne 1 ] || ! grep -Eqx -- "$line" "$work/stderr"; then
    echo "standard error, expected one line matching: $line"
    ok=0
fi
[ $ok -eq 1 ] && exit 0
echo "--- standard error:"
head -c 2000 "$work/stderr"
exit 1
