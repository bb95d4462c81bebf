#!/bin/sh
# SPDX-License-Identifier: ISC
# The harness's own guard for expect.sh, on which the other guards rest:
# stand-ins that each get one thing wrong, the exit status or one of the
# texts, must each be refused, and one that gets all right must pass.
# usage: expect_guard.sh EXPECT
if [ $# -ne 1 ]; then
	echo "usage: expect_guard.sh EXPECT" >&2
	exit 2
fi
expect=$1
fault=0

# WANT is expect.sh's own status: 0 for a pass, 1 for a refusal.
row() {
	what=$1 want=$2
	shift 2
	sh "$expect" "$@" >/dev/null 2>&1
	got=$?
	if [ "$got" -ne "$want" ]; then
		echo "expect.sh gave $got, not $want, for $what"
		fault=1
	fi
}

row "all right" 0 1 first last -- sh -c 'echo first; echo last >&2; exit 1'
row "the wrong status" 1 1 first last -- sh -c 'echo first; echo last'
row "the first text missing" 1 1 first last -- sh -c 'echo last; exit 1'
row "the last text missing" 1 1 first last -- sh -c 'echo first; exit 1'
exit $fault
