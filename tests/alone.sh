#!/bin/sh
# SPDX-License-Identifier: ISC
# Runs one of the tests' commands, or a probe of configuring's, as the
# tests run every program they start, with the environment that
# clean_environment in tests/process.h describes: nothing of the user's
# session or home, and a home, XDG folders and TMPDIR of its own, here in
# FOLDER, made anew; then the settings given.
# usage: alone.sh FOLDER [NAME=value...] COMMAND...
if [ $# -lt 2 ]; then
	echo "usage: alone.sh FOLDER [NAME=value...] COMMAND..." >&2
	exit 2
fi
folder=$1
shift
home=$folder/home
rm -rf "$folder" &&
	mkdir -p "$home/.config" "$home/.local/share" "$home/.cache" \
		"$folder/tmp" "$folder/runtime" &&
	chmod 700 "$folder/runtime" || exit 1
exec env -i PATH="${PATH:-/usr/local/bin:/usr/bin:/bin}" LANG=C.UTF-8 \
	DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/bus HOME="$home" \
	XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
	XDG_CACHE_HOME="$home/.cache" XDG_RUNTIME_DIR="$folder/runtime" \
	TMPDIR="$folder/tmp" "$@"
