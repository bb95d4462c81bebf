#!/bin/sh
# SPDX-License-Identifier: ISC
# Runs a command for one of the harness's own guards, and passes only if
# the command ends with the exit status given and says every text given,
# on standard output or standard error: a guard whose check passed
# without failing, or failed for another reason, fails.
# usage: expect.sh STATUS TEXT... -- COMMAND...
if [ $# -lt 3 ]; then
	echo "usage: expect.sh STATUS TEXT... -- COMMAND..." >&2
	exit 2
fi
want=$1
shift
texts=$(mktemp) || exit 1
said=$(mktemp) || exit 1
trap 'rm -f "$texts" "$said"' EXIT
while [ $# -gt 0 ] && [ "$1" != -- ]; do
	printf '%s\n' "$1" >>"$texts"
	shift
done
if [ $# -lt 2 ]; then
	echo "usage: expect.sh STATUS TEXT... -- COMMAND..." >&2
	exit 2
fi
shift

"$@" >"$said" 2>&1
got=$?
fault=""
if [ "$got" -ne "$want" ]; then
	fault="exit status $got, expected $want"
fi
while IFS= read -r text; do
	if ! grep -qF -e "$text" "$said"; then
		fault="$fault${fault:+; }it did not say: $text"
	fi
done <"$texts"
if [ -n "$fault" ]; then
	cat "$said"
	echo "expect.sh: $fault"
	exit 1
fi
