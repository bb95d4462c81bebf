#!/bin/sh
# SPDX-License-Identifier: ISC
# The harness's own guard for the tests that run ruvok under strace, and
# for the strict mode.  Those tests are found in the test program itself,
# by the word Traced in their names (runner.cpp fails a test that runs
# strace without it).  Each runs alone under strace -f, where strace cannot
# trace again, and must end with STATUS, report OUTCOME ("[  FAILED  ]" or
# "[  SKIPPED ]") for itself and say that strace cannot trace here.  One
# that passed, or failed or skipped for another reason, fails the guard;
# so does a program with no such test.  Where strace cannot trace at all,
# the guard skips with status 77, as those tests do.
# usage: traced_guard.sh EXPECT STATUS OUTCOME STRACE PROGRAM...
if [ $# -lt 5 ]; then
	echo "usage: traced_guard.sh EXPECT STATUS OUTCOME STRACE PROGRAM..." >&2
	exit 2
fi
expect=$1 status=$2 outcome=$3 strace=$4
shift 4

if ! "$strace" -o /dev/null true; then
	echo "$strace cannot trace here"
	exit 77
fi

# --gtest_list_tests gives each suite on a line of its own, ending in a
# point, and its tests below it, indented, each perhaps followed by a
# comment.
tests=$("$@" --gtest_list_tests --gtest_filter='*Traced*' | awk '
	/^[^ ]/ { suite = $1; next }
	/^  / { print suite $1 }') || exit 1
if [ -z "$tests" ]; then
	echo "no test of $* has Traced in its name"
	exit 1
fi

fault=0
for test in $tests; do
	echo "$test, under strace -f:"
	sh "$expect" "$status" "cannot trace here" "$outcome $test" -- \
		"$strace" -f -o /dev/null "$@" --gtest_filter="$test" || fault=1
done
exit $fault
