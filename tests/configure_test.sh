#!/bin/sh
# SPDX-License-Identifier: ISC
# The harness's own guard for what configuring refuses and keeps.  Each
# row configures ruvok afresh, in a folder of its own, with the settings
# given and nothing of this build's, and must end with the status given
# and say the text given.  A terminal whose tool is missing must keep its
# tests, labelled with its name, which then skip: a row says so by naming
# the terminal whose tests the build must hold.  Its probes, and every
# script test, run through alone.sh, which must let nothing of a desktop
# session through.
# usage: configure_test.sh CMAKE TOP    (TOP: the top of the source tree)
if [ $# -ne 2 ]; then
	echo "usage: configure_test.sh CMAKE TOP" >&2
	exit 2
fi
cmake=$1 top=$2
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
fault=0
n=0

# WHAT, the STATUS and a TEXT that configuring with the SETTINGS must
# give; a TERMINAL, or -, whose tests the build must hold.
row() {
	what=$1 want=$2 text=$3 terminal=$4
	shift 4
	n=$((n + 1))
	build=$work/$n
	"$cmake" -S "$top" -B "$build" -G Ninja "$@" >"$work/said" 2>&1
	got=$?
	why=""
	if [ "$got" -ne "$want" ]; then
		why="status $got, expected $want"
	fi
	if ! grep -qF -e "$text" "$work/said"; then
		why="${why:+$why; }it did not say: $text"
	fi
	# Each terminal's tests are discovered once its program is built,
	# by a command that the build holds, with the terminal's filter and
	# label.
	if [ "$terminal" != - ] && ! grep -F "TEST_FILTER=$terminal/*" \
		"$build/build.ninja" 2>/dev/null | grep -qF "LABELS;$terminal"; then
		why="${why:+$why; }it holds no tests of $terminal's"
	fi
	if [ -n "$why" ]; then
		echo "$what: $why; configuring said:"
		cat "$work/said"
		echo
		fault=1
	fi
	rm -rf "$build"
}

row "a misspelt setting" 1 \
	"RUVOK_TERMINAL is set, but no part of this build reads it" - \
	-DRUVOK_TERMINAL=all -DBUILD_TESTING=OFF
row "a misspelt setting given with its type" 1 \
	"RUVOK_MAINTAINR is set, but no part of this build reads it" - \
	-DRUVOK_MAINTAINR:STRING=x -DBUILD_TESTING=OFF
row "a setting of the tests without them" 1 \
	"RUVOK_TERMINALS is set, but no part of this build reads it" - \
	-DRUVOK_TERMINALS=tmux -DBUILD_TESTING=OFF
row "a tool of a terminal that the build does not test" 1 \
	"RUVOK_KITTY is set, but no part of this build reads it" - \
	-DRUVOK_TERMINALS=tmux -DRUVOK_KITTY=/usr/bin/kitty
row "no terminal" 1 "RUVOK_TERMINALS is empty" - -DRUVOK_TERMINALS=
row "a terminal that is no driver's" 1 \
	"RUVOK_TERMINALS names xtrem, which is no terminal of the tests" - \
	"-DRUVOK_TERMINALS=tmux;xtrem"
row "a terminal whose tool is missing" 0 \
	"screen not found at /nonexistent/screen: the screen tests, which skip" \
	screen -DRUVOK_TERMINALS=screen -DRUVOK_SCREEN=/nonexistent/screen
# The terminal tests alone, so that no other tool that this machine may
# lack stops configuring first; strace, which is looked for before the
# terminals, may be any program, as nothing is built.
row "a terminal whose tool is missing, where all must run" 1 \
	"screen not found at /nonexistent/screen, and RUVOK_REQUIRE_ALL_TESTS is on" \
	- -DRUVOK_TERMINALS=screen -DRUVOK_SCREEN=/nonexistent/screen \
	-DRUVOK_TESTS=terminals -DRUVOK_STRACE=/bin/true \
	-DRUVOK_REQUIRE_ALL_TESTS=ON

# A session's variables, one of them of a desktop of tomorrow, which no
# list of what to remove could know.
session="DISPLAY=:99 WAYLAND_DISPLAY=wayland-9 XDG_SESSION_TYPE=wayland
QT_QPA_PLATFORM=wayland DBUS_SESSION_BUS_ADDRESS=unix:path=/run/user/9/bus
RUVOK_TEST_DESKTOP_OF_TOMORROW=1"
# shellcheck disable=SC2086 # one word a setting
said=$(env $session sh "$top/tests/alone.sh" "$work/alone" env 2>&1)
for setting in $session HOME="$HOME"; do
	if printf '%s\n' "$said" | grep -qxF -e "$setting"; then
		echo "alone.sh let $setting through; the program got:"
		echo "$said"
		fault=1
	fi
done
if ! printf '%s\n' "$said" | grep -qxF -e "HOME=$work/alone/home"; then
	echo "alone.sh gave no home of its own; the program got:"
	echo "$said"
	fault=1
fi
exit $fault
