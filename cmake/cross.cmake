# SPDX-License-Identifier: ISC
# Builds for another Debian architecture with Debian's cross compiler for
# it, and runs what is built there under qemu-user, or on this machine's
# own processor where it runs that architecture's programs.  The tests put
# the same words in front of ruvok too.  RUVOK_TARGET names the target as
# Debian's compiler packages do, such as aarch64-linux-gnu; the presets
# that use this file name every architecture that ruvok is tested on.
#
# usage: cmake --toolchain cmake/cross.cmake -DRUVOK_TARGET=<triplet>
set(RUVOK_TARGET "" CACHE STRING
	"the triplet of the Debian cross compiler to build with")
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

# The machine as qemu-user names it, where its name differs from the
# triplet's: qemu-i386 for i686, qemu-ppc64le for powerpc64le, and
# qemu-arm for both 32-bit ARM ABIs (arm-linux-gnueabi, -gnueabihf).
if(processor MATCHES "^i[3-6]86$")
	set(machine i386)
elseif(processor STREQUAL "powerpc64le")
	set(machine ppc64le)
else()
	set(machine ${processor})
endif()

# An x86_64 processor runs i386 programs itself, with its own x87 unit,
# which qemu would only imitate.  They are started through the cross
# root's dynamic loader, which finds the libraries there; where the loader
# cannot run (a kernel without 32-bit support), qemu serves as elsewhere.
if(machine STREQUAL "i386" AND CMAKE_HOST_SYSTEM_PROCESSOR STREQUAL "x86_64")
	set(loader /usr/${RUVOK_TARGET}/lib/ld-linux.so.2)
	include(${CMAKE_CURRENT_LIST_DIR}/probe.cmake)
	ruvok_probe(failed said why COMMAND ${loader} --version)
	if(NOT failed)
		set(CMAKE_CROSSCOMPILING_EMULATOR
			${loader} --library-path /usr/${RUVOK_TARGET}/lib)
		return()
	endif()
	message(STATUS "${loader} cannot run here (${failed}: ${why}); the ${RUVOK_TARGET} programs run under qemu")
endif()

find_program(RUVOK_QEMU qemu-${machine} REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${RUVOK_QEMU} -L /usr/${RUVOK_TARGET})
