#!/bin/sh
# SPDX-License-Identifier: ISC
# Checks the property note that control-flow protection (x86) or branch
# protection (arm64) gives: every object of ruvok must carry FEATURE, and
# the program must as well wherever REFERENCE, a program of nothing but
# main hardened alike, carries it.  The linker keeps the note only where
# every file it links has it, start files included, and those of some
# releases have none.
# usage: notes.sh READELF FEATURE REFERENCE PROGRAM OBJECT...
if [ $# -lt 5 ]; then
	echo "usage: notes.sh READELF FEATURE REFERENCE PROGRAM OBJECT..." >&2
	exit 2
fi
readelf=$1 feature=$2 reference=$3 program=$4
shift 4

# Whether FILE carries the feature; fails on a file that readelf cannot read.
carries() {
	notes=$("$readelf" -n "$1") || exit 1
	case $notes in
	*"$feature"*) return 0 ;;
	*) return 1 ;;
	esac
}

fault=0
for object; do
	if carries "$object"; then
		echo "$object: $feature"
	else
		echo "$object: no $feature"
		fault=1
	fi
done
if carries "$reference"; then
	if carries "$program"; then
		echo "$program: $feature, as the reference has"
	else
		echo "$program: no $feature, though the reference has it"
		fault=1
	fi
else
	echo "$program: not asked for $feature, since the reference," \
		"linked from the same start files, has none"
fi
exit $fault
