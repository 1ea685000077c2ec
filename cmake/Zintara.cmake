# Helpers shared by every folder's CMakeLists.txt.

# zt_library(NAME <target> [SOURCES ...] [GLOB] [DEPS ...])
# A static library of the engine. With GLOB, every *.cpp of the calling folder is a source
# (new files need no edit here); EXCLUDE_REGEX drops files of the glob.
function(zt_library)
  cmake_parse_arguments(L "GLOB" "NAME;EXCLUDE_REGEX" "SOURCES;DEPS" ${ARGN})
  set(srcs ${L_SOURCES})
  if(L_GLOB)
    file(GLOB globbed CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    if(L_EXCLUDE_REGEX)
      list(FILTER globbed EXCLUDE REGEX "${L_EXCLUDE_REGEX}")
    endif()
    list(APPEND srcs ${globbed})
  endif()
  if(srcs)
    add_library(${L_NAME} STATIC ${srcs})
    target_link_libraries(${L_NAME} PUBLIC ${L_DEPS})
    # Its headers name the tree's others from the top, for its users as for itself.
    target_include_directories(${L_NAME} PUBLIC ${PROJECT_SOURCE_DIR})
    # Engine code never throws or catches.
    target_compile_options(${L_NAME} PRIVATE -fno-exceptions)
  else()
    add_library(${L_NAME} INTERFACE)
    target_link_libraries(${L_NAME} INTERFACE ${L_DEPS})
    target_include_directories(${L_NAME} INTERFACE ${PROJECT_SOURCE_DIR})
  endif()
endfunction()

# zt_test(NAME <exe> SOURCES ... [LIBS ...])
# A GoogleTest executable; each test case becomes a CTest test, labelled with the calling
# folder below tests/ (ctest -L gl runs the GL's tests, -L runtime/files those of the files).
function(zt_test)
  if(NOT ZT_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} zt_test_support GTest::gtest GTest::gtest_main
                                          Threads::Threads)
  file(RELATIVE_PATH label ${PROJECT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
  gtest_discover_tests(${T_NAME} DISCOVERY_TIMEOUT 120
                       PROPERTIES TIMEOUT 300 ENVIRONMENT "ZT_BUILD_DIR=${PROJECT_BINARY_DIR}"
                                  LABELS ${label})
endfunction()

# zt_fuzzer(NAME <exe> SOURCES ... [LIBS ...])
# A libFuzzer target; built only in the fuzzing build (ZT_FUZZ, clang).
function(zt_fuzzer)
  if(NOT ZT_FUZZ)
    return()
  endif()
  cmake_parse_arguments(F "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${F_NAME} ${F_SOURCES})
  target_link_libraries(${F_NAME} PRIVATE ${F_LIBS})
  target_link_options(${F_NAME} PRIVATE -fsanitize=fuzzer)
  set_target_properties(${F_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/fuzzers)
endfunction()

# zt_bench(NAME <exe> SOURCES ... [LIBS ...])
function(zt_bench)
  cmake_parse_arguments(B "" "NAME" "SOURCES;LIBS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${B_NAME} ${B_SOURCES})
  target_link_libraries(${B_NAME} PRIVATE ${B_LIBS} benchmark::benchmark Threads::Threads)
  set_target_properties(${B_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/benchmarks)
endfunction()

# Adds every folder below the calling folder that has a CMakeLists.txt; a folder without one is
# searched further down (tests/runtime/core), so a new folder is never skipped.
function(zt_add_subfolders)
  set(dir ${CMAKE_CURRENT_SOURCE_DIR})
  if(ARGC GREATER 0)
    set(dir ${ARGV0})
  endif()
  file(GLOB children LIST_DIRECTORIES true ${dir}/*)
  list(SORT children)
  foreach(child ${children})
    if(NOT IS_DIRECTORY ${child})
      continue()
    endif()
    if(EXISTS ${child}/CMakeLists.txt)
      add_subdirectory(${child})
    else()
      zt_add_subfolders(${child})
    endif()
  endforeach()
endfunction()

# zt_strict_warnings(<folder> <flag>...)
# Adds the flags to every target that compiles sources in the folder (a folder of the tree, as
# added by add_subdirectory) and in the folders below it. Called once every folder is added.
function(zt_strict_warnings folder)
  get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(below DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
      target_compile_options(${target} PRIVATE ${ARGN})
    endif()
  endforeach()
  foreach(child ${below})
    zt_strict_warnings(${child} ${ARGN})
  endforeach()
endfunction()
