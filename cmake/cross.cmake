# SPDX-License-Identifier: ISC
# Builds for another Debian architecture with Debian's cross compiler for
# it, and runs what is built there under qemu-user, or on this machine's
# own processor where it runs that architecture's programs.  The tests put
# the same words in front of ruvok too.  RUVOK_TARGET names the target as
# Debian's compiler packages do: aarch64-linux-gnu, s390x-linux-gnu,
# i686-linux-gnu.
#
# usage: cmake --toolchain cmake/cross.cmake -DRUVOK_TARGET=<triplet>
if(NOT RUVOK_TARGET)
	message(FATAL_ERROR " cmake/cross.cmake needs -DRUVOK_TARGET=<triplet>, such as aarch64-linux-gnu")
endif()
# CMake reads this file again for every check it compiles.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES RUVOK_TARGET)

string(REGEX REPLACE "-.*" "" processor "${RUVOK_TARGET}")
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${processor})
set(CMAKE_C_COMPILER ${RUVOK_TARGET}-gcc)
set(CMAKE_CXX_COMPILER ${RUVOK_TARGET}-g++)

# Debian keeps each cross target's libraries under /usr/<triplet>.
set(CMAKE_FIND_ROOT_PATH /usr/${RUVOK_TARGET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# An x86_64 processor runs i386 programs itself, with its own x87 unit,
# which qemu would only imitate.  They are started through the cross
# root's dynamic loader, which finds the libraries there; where the loader
# cannot run (a kernel without 32-bit support), qemu serves as elsewhere.
if(processor MATCHES "^i[3-6]86$" AND
    CMAKE_HOST_SYSTEM_PROCESSOR STREQUAL "x86_64")
	set(loader /usr/${RUVOK_TARGET}/lib/ld-linux.so.2)
	execute_process(COMMAND ${loader} --version
		RESULT_VARIABLE failed OUTPUT_QUIET ERROR_VARIABLE why)
	if(NOT failed)
		set(CMAKE_CROSSCOMPILING_EMULATOR
			${loader} --library-path /usr/${RUVOK_TARGET}/lib)
		return()
	endif()
	message(STATUS "${loader} cannot run here (${failed}: ${why}); the ${RUVOK_TARGET} programs run under qemu")
endif()

# qemu names the 32-bit x86 machine i386, whatever the compiler's i686.
string(REGEX REPLACE "^i[3-6]86$" "i386" machine "${processor}")
find_program(RUVOK_QEMU qemu-${machine} REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${RUVOK_QEMU} -L /usr/${RUVOK_TARGET})
