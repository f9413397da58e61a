# Helpers that give every code folder the same shape: a static library from the
# folder's *.cpp files and, beside it, one test executable from tests/*.cpp.
#
#   odx_folder_library(<target> [SUPPORT] [DEPS <targets>...] [TEST_DEPS <targets>...])
#
# SUPPORT marks the tests' own support library: it is not part of the umbrella and has no
# tests of its own. Every test executable links odx_test_support.
#
# library/ (or platform/) is put on the include path, so that headers are included
# by their path below it: "math/math_state.h", "math/profiles/...", "runtime/format.h".

# The main of every test executable, compiled once. With ODX_TEST_PCH it also carries the
# precompiled header that all tests share: GoogleTest and the format engine are parsed once
# instead of once per test file.
macro(odx_test_main_target)
  add_library(odx_test_main OBJECT "${PROJECT_SOURCE_DIR}/cmake/test_main.cpp")
  target_link_libraries(odx_test_main PUBLIC GTest::gtest)
  if(ODX_TEST_PCH)
    target_include_directories(odx_test_main PRIVATE "${PROJECT_SOURCE_DIR}/platform")
    target_precompile_headers(odx_test_main PRIVATE "${PROJECT_SOURCE_DIR}/cmake/test_pch.h")
    # g++ 12 loses the system-header mark of code restored from a precompiled header and
    # reports its known false positives inside inlined std::string code (char_traits.h)
    # at the tests that expand it; the library's own code keeps these warnings.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
      target_compile_options(odx_test_main INTERFACE -Wno-array-bounds -Wno-stringop-overflow)
    endif()
  endif()
endmacro()

function(odx_folder_library target)
  cmake_parse_arguments(ARG "SUPPORT" "INCLUDE_ROOT" "DEPS;TEST_DEPS" ${ARGN})
  file(GLOB _sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  if(NOT ARG_INCLUDE_ROOT)
    string(FIND "${CMAKE_CURRENT_SOURCE_DIR}/" "${PROJECT_SOURCE_DIR}/library/" _in_library)
    string(FIND "${CMAKE_CURRENT_SOURCE_DIR}/" "${PROJECT_SOURCE_DIR}/platform/" _in_platform)
    string(FIND "${CMAKE_CURRENT_SOURCE_DIR}/" "${PROJECT_SOURCE_DIR}/testing/" _in_testing)
    if(_in_library EQUAL 0)
      set(ARG_INCLUDE_ROOT "${PROJECT_SOURCE_DIR}/library")
    elseif(_in_platform EQUAL 0)
      set(ARG_INCLUDE_ROOT "${PROJECT_SOURCE_DIR}/platform")
    elseif(_in_testing EQUAL 0)
      set(ARG_INCLUDE_ROOT "${PROJECT_SOURCE_DIR}/testing")
    else()
      get_filename_component(ARG_INCLUDE_ROOT "${CMAKE_CURRENT_SOURCE_DIR}/.." ABSOLUTE)
    endif()
  endif()
  if(_sources)
    add_library(${target} STATIC ${_sources})
    target_include_directories(${target} PUBLIC "${ARG_INCLUDE_ROOT}")
    target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE "${ARG_INCLUDE_ROOT}")
    target_link_libraries(${target} INTERFACE ${ARG_DEPS})
  endif()
  if(ARG_SUPPORT)
    if(ODX_TEST_PCH)
      target_precompile_headers(${target} REUSE_FROM odx_test_main)
      target_compile_options(${target} PRIVATE $<TARGET_PROPERTY:odx_test_main,INTERFACE_COMPILE_OPTIONS>)
    endif()
    return()
  endif()
  set_property(GLOBAL APPEND PROPERTY ODX_LIBRARY_TARGETS ${target})

  if(ODX_BUILD_TESTS)
    file(GLOB _tests CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp")
    if(_tests)
      add_executable(${target}_tests ${_tests})
      target_link_libraries(${target}_tests PRIVATE odx_test_main ${target} ${ARG_TEST_DEPS} odx_test_support
                            GTest::gtest GTest::gmock)
      target_compile_definitions(${target}_tests PRIVATE
        TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests/data")
      if(ODX_TEST_PCH)
        target_precompile_headers(${target}_tests REUSE_FROM odx_test_main)
      endif()
      gtest_discover_tests(${target}_tests
        WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}"
        DISCOVERY_TIMEOUT 60)
    endif()
  endif()
endfunction()

# End-to-end test of a failed run: the program runs well once in a fresh temporary folder
# holding copies of its fixtures (files or folders), then again with one file broken, and
# that run must end with status 1, its screen must match MESSAGE (the file's name), and
# every file of the first run must be left byte for byte, with no temporary file behind.
#
#   odx_failed_run_test(<name> PROGRAM <target> [ARGS <arg>...] [INPUT <file>]
#                       FIXTURES <file>... BREAK <how> <file> MESSAGE <regex>
#                       [REPLACE <from> <to>] [FILE_LIMIT <blocks>])
#
# <how>: missing, empty, cut (in the middle of a line half-way through), replace (the
# first <from> in the file by <to>), directory (a folder in its place: for an output, the
# file the program must write), immutable (an output made immutable after the good run;
# skipped where that is not possible), none (with FILE_LIMIT, the second run's file-size limit in
# blocks of 512 bytes). INPUT names a fixture fed to the standard input.
function(odx_failed_run_test name)
  if(NOT ODX_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "PROGRAM;INPUT;MESSAGE;FILE_LIMIT;LISTING;VERDICT;LISTING_SAYS" "ARGS;FIXTURES;BREAK;REPLACE;REPLACED" ${ARGN})
  list(GET ARG_BREAK 0 _how)
  set(_file)
  list(LENGTH ARG_BREAK _n)
  if(_n GREATER 1)
    list(GET ARG_BREAK 1 _file)
  endif()
  set(_from)
  set(_to)
  if(ARG_REPLACE)
    list(GET ARG_REPLACE 0 _from)
    list(GET ARG_REPLACE 1 _to)
  endif()
  add_test(NAME ${name}
    COMMAND ${CMAKE_COMMAND}
      "-DPROGRAM=$<TARGET_FILE:${ARG_PROGRAM}>"
      "-DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/${name}.run"
      "-DDATA_DIR=${CMAKE_CURRENT_SOURCE_DIR}/tests/data"
      "-DARGS=${ARG_ARGS}"
      "-DINPUT=${ARG_INPUT}"
      "-DFIXTURES=${ARG_FIXTURES}"
      "-DBREAK=${_how}"
      "-DBREAK_FILE=${_file}"
      "-DREPLACE_FROM=${_from}"
      "-DREPLACE_TO=${_to}"
      "-DMESSAGE=${ARG_MESSAGE}"
      "-DFILE_LIMIT=${ARG_FILE_LIMIT}"
      "-DLISTING=${ARG_LISTING}"
      "-DVERDICT=${ARG_VERDICT}"
      "-DLISTING_SAYS=${ARG_LISTING_SAYS}"
      "-DREPLACED=${ARG_REPLACED}"
      -P "${PROJECT_SOURCE_DIR}/cmake/run_failed_run_test.cmake")
  set_tests_properties(${name} PROPERTIES SKIP_REGULAR_EXPRESSION "SKIPPED: no immutable files")
endfunction()

# Adds a subdirectory only when it already has a CMakeLists.txt.
macro(odx_optional_subdirectory dir)
  if(EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt")
    add_subdirectory(${dir})
  endif()
endmacro()

# End-to-end test of a program: runs the built binary in a fresh temporary folder
# holding copies of its fixtures, then compares the files it wrote with expected ones.
#
#   odx_program_test(<name> PROGRAM <target> [ARGS <arg>...] [INPUT <file>]
#                    [FIXTURES <file>...] [EXPECT <written>=<expected>...] [EXIT_CODE <n>]
#                    [IGNORE <regex>])
#
# Fixtures and expected files are named relative to the folder's tests/data/ (or given as
# absolute paths); lines that match IGNORE (dates, times) are left out of the comparison. INPUT is fed
# to the program's standard input and its screen output is kept as "screen.txt" in the
# temporary folder, so that it can be compared as well. The folder is left behind only
# when the test fails.
function(odx_program_test name)
  if(NOT ODX_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "PROGRAM;INPUT;EXIT_CODE;IGNORE" "ARGS;FIXTURES;EXPECT" ${ARGN})
  if(NOT ARG_EXIT_CODE)
    set(ARG_EXIT_CODE 0)
  endif()
  set(_data "${CMAKE_CURRENT_SOURCE_DIR}/tests/data")
  add_test(NAME ${name}
    COMMAND ${CMAKE_COMMAND}
      "-DPROGRAM=$<TARGET_FILE:${ARG_PROGRAM}>"
      "-DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/${name}.run"
      "-DDATA_DIR=${_data}"
      "-DARGS=${ARG_ARGS}"
      "-DINPUT=${ARG_INPUT}"
      "-DFIXTURES=${ARG_FIXTURES}"
      "-DEXPECT=${ARG_EXPECT}"
      "-DEXIT_CODE=${ARG_EXIT_CODE}"
      "-DIGNORE=${ARG_IGNORE}"
      -P "${PROJECT_SOURCE_DIR}/cmake/run_program_test.cmake")
endfunction()
