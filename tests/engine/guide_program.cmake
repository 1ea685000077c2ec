# Writes the complete program of the programmer's guide into a source file of the build:
#   cmake -DGUIDE=<docs/engine.md> -DOUTPUT=<file.cpp> -P guide_program.cmake
# The program is the guide's first code block marked as C++ (a line "```cpp", up to the next
# line "```"). A guide without one fails the build, so the guide and its test cannot part.
file(READ "${GUIDE}" guide)
string(FIND "${guide}" "\n```cpp\n" start)
if(start EQUAL -1)
  message(FATAL_ERROR "${GUIDE}: no code block marked ```cpp")
endif()
math(EXPR start "${start} + 8")
string(SUBSTRING "${guide}" ${start} -1 rest)
string(FIND "${rest}" "\n```" end)
if(end EQUAL -1)
  message(FATAL_ERROR "${GUIDE}: the ```cpp block does not end")
endif()
string(SUBSTRING "${rest}" 0 ${end} program)
set(text "// Taken from ${GUIDE} at build time: edit the guide, not this file.\n${program}\n")
# Written only when it changed, so that an edit elsewhere in the guide rebuilds nothing.
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
  if(old STREQUAL text)
    return()
  endif()
endif()
file(WRITE "${OUTPUT}" "${text}")
