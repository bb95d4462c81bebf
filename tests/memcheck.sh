#!/bin/sh
# SPDX-License-Identifier: ISC
# Runs ruvok once under valgrind memcheck on the given input, and checks
# that the run ended as it should: its exit status and the last bytes it
# wrote.  Without that check a run that never started would pass.
# usage: memcheck.sh VALGRIND RUVOK INPUT STATUS TAIL
# INPUT and TAIL are printf formats; STATUS is the run's exit status.
valgrind=$1 ruvok=$2 input=$3 want=$4 tail=$5
if [ $# -ne 5 ] || [ -z "$tail" ]; then
	echo "usage: memcheck.sh VALGRIND RUVOK INPUT STATUS TAIL" >&2
	exit 2
fi

work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT

# Writes a printf FORMAT of the arguments, as INPUT and TAIL are.
format() {
	# shellcheck disable=SC2059 # the format is the argument itself
	printf "$1"
}

format "$tail" >"$work/tail"
format "$input" | "$valgrind" -q --error-exitcode=99 --leak-check=full \
	--errors-for-leak-kinds=definite,indirect "$ruvok" >"$work/out"
got=$?
if [ "$got" -ne "$want" ]; then
	echo "exit status $got, expected $want (99 means memcheck found errors)"
	exit 1
fi
size=$(wc -c <"$work/tail")
if ! tail -c "$size" "$work/out" | cmp -s - "$work/tail"; then
	echo "the output does not end as expected; its last lines:"
	tail -n 3 "$work/out" | od -c
	exit 1
fi
