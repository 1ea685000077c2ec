# An outer CMake project that adds the tree with add_subdirectory, with nothing of the tree set,
# and builds only one program; then runs it. Run as a test:
#   cmake -DZT_TREE=<tree> -DWORK=<empty folder to use> -DJOBS=<n> -DPROGRAM=<gl|engine>
#         -P outer_project_test.cmake
# PROGRAM gl: a GL 1.1 program (tests/gl/gl11_program.c with tests/layout/outer_gl_host.cpp)
# linked with zt_gl. PROGRAM engine: the project the README's "A program of one's own" shows,
# taken from the README's text, with the tree in its folder lumenta/ and the complete program of
# docs/engine.md as its main.cpp, linked with zt_engine.
foreach(name ZT_TREE WORK JOBS PROGRAM)
  if(NOT DEFINED ${name})
    message(FATAL_ERROR "outer project: ${name} is not given")
  endif()
endforeach()

# The link to the tree (PROGRAM engine) goes first, so that no removal can reach the tree.
file(REMOVE "${WORK}/source/lumenta")
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/source")

# The steps in order; the first that fails ends the test with its output.
function(step what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "outer project: ${what} failed (${result}):\n${out}")
  endif()
  set(step_output "${out}" PARENT_SCOPE)
endfunction()

if(PROGRAM STREQUAL "gl")
  file(WRITE "${WORK}/source/CMakeLists.txt" "cmake_minimum_required(VERSION 3.20)
project(outer_program C CXX)
add_subdirectory(\"${ZT_TREE}\" zt EXCLUDE_FROM_ALL)
add_executable(gl_program \"${ZT_TREE}/tests/gl/gl11_program.c\"
                          \"${ZT_TREE}/tests/layout/outer_gl_host.cpp\")
target_link_libraries(gl_program PRIVATE zt_gl)
")
  set(target gl_program)
  # Nothing the program does not need: no engine above the renderer, no test.
  set(unwanted zt/engine/libzt_engine.a zt/launcher/lumenta zt/tests)
  set(run "${WORK}/build/gl_program")
  set(expected "drawn")
elseif(PROGRAM STREQUAL "engine")
  # The README's project: the indented block that starts with cmake_minimum_required.
  file(STRINGS "${ZT_TREE}/README.md" lines)
  set(project "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^    cmake_minimum_required" OR
       (NOT project STREQUAL "" AND line MATCHES "^    (.*)$"))
      string(REGEX REPLACE "^    " "" line "${line}")
      string(APPEND project "${line}\n")
    elseif(NOT project STREQUAL "")
      break()
    endif()
  endforeach()
  if(NOT project MATCHES "add_subdirectory\\(lumenta " OR NOT project MATCHES "zt_engine")
    message(FATAL_ERROR "outer project: no project adding lumenta/ and linking zt_engine in "
                        "${ZT_TREE}/README.md:\n${project}")
  endif()
  file(WRITE "${WORK}/source/CMakeLists.txt" "${project}")
  file(CREATE_LINK "${ZT_TREE}" "${WORK}/source/lumenta" SYMBOLIC)
  step("taking the guide's program" ${CMAKE_COMMAND} -DGUIDE=${ZT_TREE}/docs/engine.md
       -DOUTPUT=${WORK}/source/main.cpp -P ${ZT_TREE}/tests/engine/guide_program.cmake)
  set(target my_game)
  set(unwanted zt/launcher/lumenta zt/demos/scene_demo zt/tests)
  # START held: the program ends at once, through the engine's end.
  set(run ${CMAKE_COMMAND} -E env "_=${WORK}/build/my_game" SDL_AUDIODRIVER=dummy
          GP2X_VSYNC=instant GP2X_BUTTONS=start "${WORK}/build/my_game")
  set(expected "\n0 frames, square at 160\n")
else()
  message(FATAL_ERROR "outer project: PROGRAM is gl or engine, not ${PROGRAM}")
endif()

step("configuring" ${CMAKE_COMMAND} -S "${WORK}/source" -B "${WORK}/build")
step("building ${target}" ${CMAKE_COMMAND} --build "${WORK}/build" --target ${target} -j ${JOBS})
foreach(file ${unwanted})
  if(EXISTS "${WORK}/build/${file}")
    message(FATAL_ERROR "outer project: ${file} was built, which ${target} does not need")
  endif()
endforeach()
step("running ${target}" ${run})
if(NOT step_output MATCHES "${expected}")
  message(FATAL_ERROR "outer project: ${target} did not end as it should:\n${step_output}")
endif()
file(REMOVE "${WORK}/source/lumenta")
file(REMOVE_RECURSE "${WORK}")
message(STATUS "outer project: ${target} built and run")
