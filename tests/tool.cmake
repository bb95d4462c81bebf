# SPDX-License-Identifier: ISC
# Says WHY a test cannot be made here and what is LEFT_OUT without it, or,
# where all must run (RUVOK_REQUIRE_ALL_TESTS), stops configuring and says
# what to do: REMEDY, or turn the option off.
function(ruvok_left_out why remedy left_out)
	if(RUVOK_REQUIRE_ALL_TESTS)
		# A leading blank keeps CMake from folding the line.
		message(FATAL_ERROR " ${why}, and RUVOK_REQUIRE_ALL_TESTS is on: ${remedy}, or turn the option off to go without ${left_out}")
	endif()
	message(NOTICE "${why}: ${left_out}")
endfunction()

# Sets VAR to the program's path, which the tests then run, or says what
# goes without it, as ruvok_left_out does.
function(ruvok_test_tool var program package left_out)
	find_program(${var} ${program})
	if(NOT ${var})
		ruvok_left_out("${program} not found (Debian package ${package})"
			"install it" "${left_out}")
	endif()
endfunction()

# Run as a script, it looks for PROGRAM alone, for the harness's own test
# of what a missing tool does:
# cmake -DRUVOK_REQUIRE_ALL_TESTS=ON|OFF -DPROGRAM=name -P tool.cmake
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
	ruvok_test_tool(found ${PROGRAM} none "its tests")
endif()
