# SPDX-License-Identifier: ISC
# How configuring runs a program to learn something from it, such as a
# tool's version: as the tests run theirs, with an environment built from
# the allow-list alone (PATH, a UTF-8 locale, a session bus address that
# leads nowhere, and a home, XDG folders and TMPDIR of its own in the
# build tree), and a deadline.  Nothing of the user's session or home
# reaches it, and nothing it writes lands there.
#
# ruvok_probe(RESULT OUT ERR COMMAND WORD... [ENVIRONMENT NAME=value...])
# sets RESULT to the exit status, or to CMake's words for a probe stopped
# at its deadline, and OUT and ERR to what it wrote.
include_guard(GLOBAL)

set(ruvok_probe_deadline 60)

function(ruvok_probe result out err)
	cmake_parse_arguments(PARSE_ARGV 3 probe "" "" "COMMAND;ENVIRONMENT")
	set(home ${CMAKE_BINARY_DIR}/probe/home)
	set(runtime ${CMAKE_BINARY_DIR}/probe/runtime)
	file(MAKE_DIRECTORY ${home}/.config ${home}/.local/share ${home}/.cache
		${CMAKE_BINARY_DIR}/probe/tmp ${runtime})
	# Only its owner may use a runtime folder.
	file(CHMOD ${runtime}
		DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
	execute_process(
		COMMAND env -i "PATH=$ENV{PATH}" LANG=C.UTF-8 HOME=${home}
			XDG_CONFIG_HOME=${home}/.config
			XDG_DATA_HOME=${home}/.local/share
			XDG_CACHE_HOME=${home}/.cache XDG_RUNTIME_DIR=${runtime}
			TMPDIR=${CMAKE_BINARY_DIR}/probe/tmp
			DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/bus
			${probe_ENVIRONMENT} ${probe_COMMAND}
		TIMEOUT ${ruvok_probe_deadline}
		RESULT_VARIABLE status OUTPUT_VARIABLE said ERROR_VARIABLE warned)
	set(${result} "${status}" PARENT_SCOPE)
	set(${out} "${said}" PARENT_SCOPE)
	set(${err} "${warned}" PARENT_SCOPE)
endfunction()
