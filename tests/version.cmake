# SPDX-License-Identifier: ISC
# Fails unless the changelog's newest entry, the manual's title line and
# the README's file names carry the project's VERSION, and the manual is
# dated as the changelog's newest entry.
#
# usage: cmake -DVERSION=X.Y.Z -DSOURCE=<top of the tree> -P version.cmake
set(wrong "")

file(STRINGS ${SOURCE}/changelog top LIMIT_COUNT 1)
if(NOT top MATCHES "^ruvok \\(([^)]*)\\)")
	message(FATAL_ERROR "changelog: no entry at the top: ${top}")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL VERSION)
	string(APPEND wrong "changelog: newest entry is ${CMAKE_MATCH_1}\n")
endif()

# The first trailer line is the newest entry's.
file(STRINGS ${SOURCE}/changelog trailers REGEX "^ -- ")
list(GET trailers 0 trailer)
set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
if(NOT trailer MATCHES ", ([0-9][0-9]?) ([A-Z][a-z][a-z]) ([0-9]+) ")
	message(FATAL_ERROR "changelog: no date in: ${trailer}")
endif()
list(FIND months ${CMAKE_MATCH_2} month)
math(EXPR month "${month} + 1")
string(LENGTH "${CMAKE_MATCH_1}" digits)
set(day ${CMAKE_MATCH_1})
if(digits EQUAL 1)
	set(day 0${day})
endif()
if(month LESS 10)
	set(month 0${month})
endif()
set(date ${CMAKE_MATCH_3}-${month}-${day})

file(STRINGS ${SOURCE}/src/ruvok.1 title REGEX "^\\.TH ")
if(NOT title STREQUAL ".TH RUVOK 1 ${date} \"ruvok ${VERSION}\" \"User Commands\"")
	string(APPEND wrong "ruvok.1: ${title}, not dated ${date} for ${VERSION}\n")
endif()

file(READ ${SOURCE}/README.md readme)
string(REGEX MATCHALL "ruvok[-_][0-9][0-9.]*[0-9]" named "${readme}")
foreach(name IN LISTS named)
	if(NOT name MATCHES "[-_]${VERSION}$")
		string(APPEND wrong "README.md: ${name}\n")
	endif()
endforeach()

if(wrong)
	message(FATAL_ERROR "not version ${VERSION}:\n${wrong}")
endif()
