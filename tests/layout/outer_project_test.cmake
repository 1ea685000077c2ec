# An outer CMake project that adds the tree with add_subdirectory, with nothing of the tree set,
# and builds only a GL 1.1 program (tests/gl/gl11_program.c with tests/layout/outer_gl_host.cpp)
# linked with zt_gl; then runs it. Run as a test:
#   cmake -DZT_TREE=<tree> -DWORK=<empty folder to use> -DJOBS=<n> -P outer_project_test.cmake
foreach(name ZT_TREE WORK JOBS)
  if(NOT DEFINED ${name})
    message(FATAL_ERROR "outer project: ${name} is not given")
  endif()
endforeach()

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/source")
file(WRITE "${WORK}/source/CMakeLists.txt" "cmake_minimum_required(VERSION 3.20)
project(outer_program C CXX)
add_subdirectory(\"${ZT_TREE}\" zt EXCLUDE_FROM_ALL)
add_executable(gl_program \"${ZT_TREE}/tests/gl/gl11_program.c\"
                          \"${ZT_TREE}/tests/layout/outer_gl_host.cpp\")
target_link_libraries(gl_program PRIVATE zt_gl)
")

# The steps in order; the first that fails ends the test with its output.
function(step what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "outer project: ${what} failed (${result}):\n${out}")
  endif()
  set(step_output "${out}" PARENT_SCOPE)
endfunction()

step("configuring" ${CMAKE_COMMAND} -S "${WORK}/source" -B "${WORK}/build")
step("building gl_program" ${CMAKE_COMMAND} --build "${WORK}/build" --target gl_program
     -j ${JOBS})
# Nothing the program does not need was built: no engine above the renderer, no test.
foreach(unwanted zt/engine/libzt_engine.a zt/launcher/lumenta zt/tests)
  if(EXISTS "${WORK}/build/${unwanted}")
    message(FATAL_ERROR "outer project: ${unwanted} was built, which gl_program does not need")
  endif()
endforeach()
step("running gl_program" "${WORK}/build/gl_program")
if(NOT step_output MATCHES "drawn")
  message(FATAL_ERROR "outer project: gl_program did not draw:\n${step_output}")
endif()
file(REMOVE_RECURSE "${WORK}")
message(STATUS "outer project: gl_program built and drawn")
