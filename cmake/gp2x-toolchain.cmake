# Cross compiling for the GP2X handheld (ARM920T, ARMv4T, Linux): Debian's arm-linux-gnueabi
# compiler, code for ARMv4T in ARM state, every program linked statically against the sysroot.
#
#   cmake -S . -B build-device -DCMAKE_TOOLCHAIN_FILE=cmake/gp2x-toolchain.cmake -DZT_PLATFORM=device
#
# The sysroot holds the C library, SDL 1.2, SDL_mixer 1.2, libpng, zlib and LZO2 (headers and
# static archives) under usr/include and usr/lib/arm-linux-gnueabi. By default it is
# <build folder>/sysroot, laid out by scripts/make-sysroot from Debian's armel packages;
# GP2X_SYSROOT (a cache setting or an environment variable) names another one. Its headers and
# libraries win over the C library that the cross compiler brings along.

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(GP2X_TRIPLET arm-linux-gnueabi)
set(CMAKE_C_COMPILER ${GP2X_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${GP2X_TRIPLET}-g++)

if(NOT GP2X_SYSROOT)
  if(DEFINED ENV{GP2X_SYSROOT})
    set(GP2X_SYSROOT "$ENV{GP2X_SYSROOT}")
  else()
    set(GP2X_SYSROOT "${CMAKE_BINARY_DIR}/sysroot")
  endif()
  set(GP2X_SYSROOT "${GP2X_SYSROOT}" CACHE PATH "Sysroot of the handheld build")
endif()
get_filename_component(GP2X_SYSROOT "${GP2X_SYSROOT}" REALPATH)
if(NOT EXISTS "${GP2X_SYSROOT}/usr/include")
  message(FATAL_ERROR "No sysroot at ${GP2X_SYSROOT}: run scripts/make-sysroot ${GP2X_SYSROOT} "
                      "(or scripts/build-device), or set GP2X_SYSROOT")
endif()
# Test projects of the configure step see the same sysroot.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES GP2X_SYSROOT)

set(CMAKE_SYSROOT "${GP2X_SYSROOT}")
set(CMAKE_FIND_ROOT_PATH "${GP2X_SYSROOT}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Static archives only: the handheld runs static binaries from the SD card.
set(CMAKE_FIND_LIBRARY_SUFFIXES .a)
set(ENV{PKG_CONFIG_SYSROOT_DIR} "${GP2X_SYSROOT}")
set(ENV{PKG_CONFIG_LIBDIR}
    "${GP2X_SYSROOT}/usr/lib/${GP2X_TRIPLET}/pkgconfig:${GP2X_SYSROOT}/usr/lib/pkgconfig:${GP2X_SYSROOT}/usr/share/pkgconfig")

# The compiler searches the C library it came with before the sysroot. Keep only its own
# headers (the C++ library, its built-in headers) and the sysroot's, in the compiler's order.
function(gp2x_header_flags language out)
  execute_process(COMMAND ${CMAKE_${language}_COMPILER} --sysroot=${GP2X_SYSROOT} -x ${ARGN}
                          -E -v /dev/null -o /dev/null
                  ERROR_VARIABLE listing OUTPUT_QUIET RESULT_VARIABLE failed)
  execute_process(COMMAND ${CMAKE_${language}_COMPILER} -print-file-name=include
                  OUTPUT_VARIABLE builtin OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(failed)
    message(FATAL_ERROR "${CMAKE_${language}_COMPILER} cannot run (scripts/setup installs it)")
  endif()
  get_filename_component(builtin "${builtin}" REALPATH)
  string(REGEX REPLACE ".*#include <\\.\\.\\.> search starts here:\n" "" listing "${listing}")
  string(REGEX REPLACE "End of search list\\..*" "" listing "${listing}")
  string(REPLACE "\n" ";" listing "${listing}")
  set(flags "-nostdinc")
  foreach(dir ${listing})
    string(STRIP "${dir}" dir)
    if(dir STREQUAL "")
      continue()
    endif()
    get_filename_component(dir "${dir}" REALPATH)
    string(FIND "${dir}/" "${GP2X_SYSROOT}/" in_sysroot)
    if(in_sysroot EQUAL 0 OR dir MATCHES "/c\\+\\+/" OR dir MATCHES "^${builtin}(-fixed)?$")
      string(APPEND flags " -isystem ${dir}")
    endif()
  endforeach()
  set(${out} "${flags}" PARENT_SCOPE)
endfunction()
gp2x_header_flags(C c_headers c)
gp2x_header_flags(CXX cxx_headers c++)

# Start files and libraries of the sysroot first, likewise.
set(library_flags "")
foreach(dir usr/lib/${GP2X_TRIPLET} lib/${GP2X_TRIPLET} usr/lib lib)
  if(IS_DIRECTORY "${GP2X_SYSROOT}/${dir}")
    string(APPEND library_flags " -B${GP2X_SYSROOT}/${dir}/ -L${GP2X_SYSROOT}/${dir}")
  endif()
endforeach()

# The flags name the sysroot and are kept in the build folder's cache: a folder serves one sysroot.
if(DEFINED CACHE{CMAKE_CXX_FLAGS} AND
   NOT "$CACHE{CMAKE_CXX_FLAGS}" MATCHES " -isystem ${GP2X_SYSROOT}/usr/include( |$)")
  message(FATAL_ERROR "${CMAKE_BINARY_DIR} was set up for another sysroot than ${GP2X_SYSROOT}: "
                      "use a fresh build folder")
endif()

set(GP2X_CPU_FLAGS "-marm -march=armv4t -mtune=arm920t")
# 64-bit file offsets, sizes and directory positions: without them a file of 2 GB or more
# cannot be opened, and a directory whose entries carry 64-bit positions (as a 64-bit kernel
# hands them out) cannot be listed.
set(GP2X_LIBC_FLAGS "-D_FILE_OFFSET_BITS=64")
set(CMAKE_C_FLAGS_INIT "${GP2X_CPU_FLAGS} ${GP2X_LIBC_FLAGS} ${c_headers}")
set(CMAKE_CXX_FLAGS_INIT "${GP2X_CPU_FLAGS} ${GP2X_LIBC_FLAGS} ${cxx_headers}")
# libmad's assembly has no stack note, which would make the stack executable: it needs none.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -Wl,-z,noexecstack${library_flags}")

# Programs of the build (the tests, the test discovery) run on this machine under user-mode QEMU
# with the oldest processor that Debian's armel C library runs on. The sysroot stands for the
# handheld's root folder where it has the file (-L): a shared library that a static program loads
# finds the C library's shared objects in the sysroot's /lib.
if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
  find_program(GP2X_QEMU NAMES qemu-arm-static qemu-arm)
  if(GP2X_QEMU)
    set(CMAKE_CROSSCOMPILING_EMULATOR "${GP2X_QEMU};-cpu;arm926;-L;${GP2X_SYSROOT}")
  endif()
endif()

# A static link of archives that call each other (SDL_mixer, its decoders, SDL, the stand-ins of
# back ends the handheld lacks) in whatever order the dependency graph gives: all libraries form
# one group that the linker searches until nothing new resolves.
foreach(language C CXX)
  set(CMAKE_${language}_LINK_EXECUTABLE
      "<CMAKE_${language}_COMPILER> <FLAGS> <CMAKE_${language}_LINK_FLAGS> <LINK_FLAGS> <OBJECTS> -o <TARGET> -Wl,--start-group <LINK_LIBRARIES> -Wl,--end-group")
endforeach()
