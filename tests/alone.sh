#!/bin/sh
# SPDX-License-Identifier: ISC
# Runs one of the tests' commands as the tests run every program they
# start: from an empty environment, with PATH, a UTF-8 locale, TMPDIR where
# the run has one (for the scratch files it leaves nowhere else), a session
# bus address that leads nowhere, and a home and XDG folders of its own in
# FOLDER, made anew, with the settings given.  Nothing else of the user's
# session or home reaches it.
# usage: alone.sh FOLDER [NAME=value...] COMMAND...
if [ $# -lt 2 ]; then
	echo "usage: alone.sh FOLDER [NAME=value...] COMMAND..." >&2
	exit 2
fi
folder=$1
shift
rm -rf "$folder" &&
	mkdir -p "$folder/home/.config" "$folder/home/.local/share" \
		"$folder/home/.cache" "$folder/runtime" &&
	chmod 700 "$folder/runtime" || exit 1
home=$folder/home
exec env -i PATH="$PATH" LANG=C.UTF-8 ${TMPDIR:+TMPDIR="$TMPDIR"} \
	DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/bus HOME="$home" \
	XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
	XDG_CACHE_HOME="$home/.cache" XDG_RUNTIME_DIR="$folder/runtime" \
	"$@"
