# Helpers shared by every folder's CMakeLists.txt.

# Sources that do not exist (yet) are left out with a warning, so that one
# folder's unfinished list never stops everyone else's configure.
function(_orvane_existing out)
  set(kept)
  foreach(src ${ARGN})
    if(IS_ABSOLUTE ${src})
      set(full ${src})
    else()
      set(full ${CMAKE_CURRENT_SOURCE_DIR}/${src})
    endif()
    if(EXISTS ${full} OR src MATCHES "^\\$<")
      list(APPEND kept ${src})
    else()
      message(WARNING "${CMAKE_CURRENT_SOURCE_DIR}: no source ${src}; left out")
    endif()
  endforeach()
  set(${out} ${kept} PARENT_SCOPE)
endfunction()

# orvane_library(NAME SOURCES ... [LIBS ...])
#   A static library whose folder is its include root's last component:
#   platform/basic/basic.h is included as "basic/basic.h" via the parent folder.
function(orvane_library name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS;PUBLIC_INCLUDE" ${ARGN})
  _orvane_existing(A_SOURCES ${A_SOURCES})
  add_library(${name} STATIC ${A_SOURCES})
  get_filename_component(parent ${CMAKE_CURRENT_SOURCE_DIR} DIRECTORY)
  target_include_directories(${name} PUBLIC ${parent} ${CMAKE_CURRENT_SOURCE_DIR} ${A_PUBLIC_INCLUDE})
  target_link_libraries(${name} PUBLIC ${A_LIBS})
  target_compile_options(${name} PRIVATE -Wall -Wextra)
endfunction()

# orvane_program(NAME SOURCES ... LIBS ...)
function(orvane_program name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  _orvane_existing(A_SOURCES ${A_SOURCES})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${ORVANE_BIN_DIR})
endfunction()

# orvane_test(NAME SOURCES ... LIBS ... [TIMEOUT s])
#   A GoogleTest executable registered with ctest. Widget tests run on the
#   offscreen platform; the environment is set here, never in the tests.
function(orvane_test name)
  cmake_parse_arguments(A "" "TIMEOUT" "SOURCES;LIBS;ENV" ${ARGN})
  _orvane_existing(A_SOURCES ${A_SOURCES})
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 120)
  endif()
  # main() is compiled into each test so the environment below reaches it:
  # gtest_discover_tests cannot pass a list of variables through ENVIRONMENT.
  add_executable(${name} ${A_SOURCES} ${CMAKE_SOURCE_DIR}/tests/support/test_main.cpp)
  target_link_libraries(${name} PRIVATE ${A_LIBS} GTest::gtest GTest::gmock Qt6::Widgets Qt6::Test)
  string(REPLACE ";" "\\n" _extra "${A_ENV}")
  target_compile_definitions(${name} PRIVATE
    ORVANE_TEST_BIN_DIR="${ORVANE_BIN_DIR}"
    ORVANE_TEST_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    ORVANE_TEST_FIXTURES="${CMAKE_SOURCE_DIR}/tests/fixtures"
    ORVANE_TEST_EXTRA_ENV="${_extra}")
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/bin)
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT ${A_TIMEOUT})
endfunction()

# orvane_bench(NAME SOURCES ... LIBS ...): Google Benchmark, never run by ctest.
function(orvane_bench name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  _orvane_existing(A_SOURCES ${A_SOURCES})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS} benchmark::benchmark)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench/bin)
endfunction()
