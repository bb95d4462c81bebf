# SPDX-License-Identifier: ISC
# Sets VAR to the program's path, which the tests then run, or says what
# goes without it: what is left out, or, where all must run
# (RUVOK_REQUIRE_ALL_TESTS), that configuring stops.
function(ruvok_test_tool var program package left_out)
	find_program(${var} ${program})
	if(NOT ${var})
		set(line "${program} not found (Debian package ${package})")
		if(RUVOK_REQUIRE_ALL_TESTS)
			# A leading blank keeps CMake from folding the line.
			message(FATAL_ERROR " ${line}, and RUVOK_REQUIRE_ALL_TESTS is on: install it, or turn the option off to go without ${left_out}")
		endif()
		message(NOTICE "${line}: ${left_out}")
	endif()
endfunction()

# Run as a script, it looks for PROGRAM alone, for the harness's own test
# of what a missing tool does:
# cmake -DRUVOK_REQUIRE_ALL_TESTS=ON|OFF -DPROGRAM=name -P tool.cmake
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
	ruvok_test_tool(found ${PROGRAM} none "its tests")
endif()
