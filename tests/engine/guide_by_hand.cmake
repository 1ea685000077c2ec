# The guide's build by hand (docs/engine.md, "### By hand"), run as its text has it: the first
# indented command under that heading, its continued lines joined, with the guide's folders
# (the tree's top ".", the native build "build/") taken as the ones of this build, and the
# guide's complete program as my_game.cpp in a folder of its own. Then the program is started
# with START held, so that it ends at once, and must print its result. Run as a test:
#   cmake -DGUIDE=<docs/engine.md> -DTREE=<tree> -DBUILD=<build folder> -DCXX=<c++ compiler>
#         -DWORK=<empty folder to use> -P guide_by_hand.cmake
foreach(name GUIDE TREE BUILD CXX WORK)
  if(NOT DEFINED ${name})
    message(FATAL_ERROR "guide by hand: ${name} is not given")
  endif()
endforeach()

file(STRINGS "${GUIDE}" lines)
set(command "")
set(in_section OFF)
foreach(line IN LISTS lines)
  if(line STREQUAL "### By hand")
    set(in_section ON)
  elseif(in_section AND line MATCHES "^    (.*)$")
    string(APPEND command " ${CMAKE_MATCH_1}")
  elseif(in_section AND NOT command STREQUAL "")
    break()
  elseif(in_section AND line MATCHES "^#")
    message(FATAL_ERROR "${GUIDE}: no indented command under \"### By hand\"")
  endif()
endforeach()
if(command STREQUAL "")
  message(FATAL_ERROR "${GUIDE}: no section \"### By hand\" with an indented command")
endif()
string(REPLACE "\\" " " command "${command}")
separate_arguments(words UNIX_COMMAND "${command}")

set(argv "")
foreach(word IN LISTS words)
  if(word STREQUAL "c++")
    set(word "${CXX}")
  elseif(word STREQUAL "-I.")
    set(word "-I${TREE}")
  elseif(word MATCHES "^build/(.*)$")
    set(word "${BUILD}/${CMAKE_MATCH_1}")
  endif()
  list(APPEND argv "${word}")
endforeach()

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
execute_process(COMMAND ${CMAKE_COMMAND} -DGUIDE=${GUIDE} -DOUTPUT=${WORK}/my_game.cpp
                        -P ${CMAKE_CURRENT_LIST_DIR}/guide_program.cmake
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "guide by hand: the program could not be taken out of ${GUIDE}")
endif()

execute_process(COMMAND ${argv} WORKING_DIRECTORY "${WORK}" RESULT_VARIABLE result
                OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT result EQUAL 0)
  string(REPLACE ";" " " shown "${argv}")
  message(FATAL_ERROR "guide by hand: the guide's command failed (${result}):\n${shown}\n${out}")
endif()

execute_process(COMMAND ${CMAKE_COMMAND} -E env "_=${WORK}/my_game" SDL_AUDIODRIVER=dummy
                        GP2X_VSYNC=instant GP2X_BUTTONS=start "${WORK}/my_game"
                WORKING_DIRECTORY "${WORK}" RESULT_VARIABLE result OUTPUT_VARIABLE out
                ERROR_VARIABLE err)
if(NOT result EQUAL 0 OR NOT out MATCHES "\n0 frames, square at 160\n")
  message(FATAL_ERROR "guide by hand: my_game ended with ${result}:\n${out}\n${err}")
endif()
file(REMOVE_RECURSE "${WORK}")
message(STATUS "guide by hand: my_game built by the guide's command and run")
