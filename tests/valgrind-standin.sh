#!/bin/sh
# SPDX-License-Identifier: ISC
# Stands in for valgrind in the harness's own test of memcheck.sh: runs
# the program, which comes last, as it is, and then reports errors with
# the status that memcheck.sh asks valgrind for.
for program; do :; done
"$program"
exit 99
