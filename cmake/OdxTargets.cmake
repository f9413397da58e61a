# Helpers that give every code folder the same shape: a static library from the
# folder's *.cpp files and, beside it, one test executable from tests/*.cpp.
#
#   odx_folder_library(<target> [DEPS <targets>...])
#
# library/ (or platform/) is put on the include path, so that headers are included
# by their path below it: "math/math_state.h", "math/profiles/...", "runtime/format.h".

function(odx_folder_library target)
  cmake_parse_arguments(ARG "" "INCLUDE_ROOT" "DEPS;TEST_DEPS" ${ARGN})
  file(GLOB _sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  if(NOT ARG_INCLUDE_ROOT)
    string(FIND "${CMAKE_CURRENT_SOURCE_DIR}/" "${PROJECT_SOURCE_DIR}/library/" _in_library)
    string(FIND "${CMAKE_CURRENT_SOURCE_DIR}/" "${PROJECT_SOURCE_DIR}/platform/" _in_platform)
    if(_in_library EQUAL 0)
      set(ARG_INCLUDE_ROOT "${PROJECT_SOURCE_DIR}/library")
    elseif(_in_platform EQUAL 0)
      set(ARG_INCLUDE_ROOT "${PROJECT_SOURCE_DIR}/platform")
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
  set_property(GLOBAL APPEND PROPERTY ODX_LIBRARY_TARGETS ${target})

  if(ODX_BUILD_TESTS)
    file(GLOB _tests CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp")
    if(_tests)
      add_executable(${target}_tests ${_tests} "${PROJECT_SOURCE_DIR}/cmake/test_main.cpp")
      target_link_libraries(${target}_tests PRIVATE ${target} ${ARG_TEST_DEPS} GTest::gtest GTest::gmock)
      target_compile_definitions(${target}_tests PRIVATE
        TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests/data")
      gtest_discover_tests(${target}_tests
        WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}"
        DISCOVERY_TIMEOUT 60)
    endif()
  endif()
endfunction()

# Adds a subdirectory only when it already has a CMakeLists.txt.
macro(odx_optional_subdirectory dir)
  if(EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt")
    add_subdirectory(${dir})
  endif()
endmacro()
