# SPDX-License-Identifier: ISC
# How configuring runs a program to learn something from it, such as a
# tool's version: as the tests run theirs (tests/alone.sh), with a home,
# XDG folders and TMPDIR of its own in the build tree and nothing of the
# user's session or home, and a deadline.  Nothing it writes lands in the
# user's home.
#
# ruvok_probe(RESULT OUT ERR COMMAND WORD... [ENVIRONMENT NAME=value...])
# sets RESULT to the exit status, or to CMake's words for a probe stopped
# at its deadline, and OUT and ERR to what it wrote.
include_guard(GLOBAL)

set(ruvok_probe_deadline 60)
set(ruvok_alone ${CMAKE_CURRENT_LIST_DIR}/../tests/alone.sh)

function(ruvok_probe result out err)
	cmake_parse_arguments(PARSE_ARGV 3 probe "" "" "COMMAND;ENVIRONMENT")
	execute_process(
		COMMAND sh ${ruvok_alone} ${CMAKE_BINARY_DIR}/probe
			${probe_ENVIRONMENT} ${probe_COMMAND}
		TIMEOUT ${ruvok_probe_deadline}
		RESULT_VARIABLE status OUTPUT_VARIABLE said ERROR_VARIABLE warned)
	set(${result} "${status}" PARENT_SCOPE)
	set(${out} "${said}" PARENT_SCOPE)
	set(${err} "${warned}" PARENT_SCOPE)
endfunction()
