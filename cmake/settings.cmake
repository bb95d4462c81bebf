# SPDX-License-Identifier: ISC
# Every setting of ruvok's is a cache variable named RUVOK_..., read where
# it takes effect.  One that nothing reads is a misspelt name, or belongs
# to a part of the build that is off, and would change nothing without a
# word: configuring stops instead, whether it was given with a type or
# without.  What is read is watched from the start, before the toolchain
# file reads the settings that it takes.

# Watches each setting given, for ruvok_refuse_unread_settings.
macro(ruvok_watch_settings)
	get_cmake_property(ruvok_cached CACHE_VARIABLES)
	foreach(ruvok_name IN LISTS ruvok_cached)
		if(ruvok_name MATCHES "^RUVOK_")
			variable_watch(${ruvok_name} ruvok_setting_read)
		endif()
	endforeach()
	unset(ruvok_cached)
	unset(ruvok_name)
endmacro()

function(ruvok_setting_read name access)
	if(access STREQUAL "READ_ACCESS")
		set_property(GLOBAL APPEND PROPERTY ruvok_settings_read ${name})
	endif()
endfunction()

# Stops configuring at the settings given that nothing read, naming each.
# What an earlier configuration of the same build made itself, such as
# the path of a terminal's tool where the list of terminals has since
# shrunk, is no setting given: CMake marks what was given on the command
# line alone.
function(ruvok_refuse_unread_settings)
	get_property(read GLOBAL PROPERTY ruvok_settings_read)
	get_cmake_property(cached CACHE_VARIABLES)
	set(unread "")
	foreach(name IN LISTS cached)
		if(NOT name MATCHES "^RUVOK_" OR name IN_LIST read)
			continue()
		endif()
		get_property(type CACHE ${name} PROPERTY TYPE)
		get_property(help CACHE ${name} PROPERTY HELPSTRING)
		if(type STREQUAL "UNINITIALIZED" OR help STREQUAL
				"No help, variable specified on the command line.")
			list(APPEND unread ${name})
		endif()
	endforeach()
	foreach(name IN LISTS unread)
		# A leading blank keeps CMake from folding the line.
		message(SEND_ERROR " ${name} is set, but no part of this build reads it: a misspelt name, or a setting of the tests with BUILD_TESTING off")
	endforeach()
endfunction()
