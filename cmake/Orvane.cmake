# Helpers shared by every folder's CMakeLists.txt.

# orvane_library(NAME SOURCES ... [LIBS ...])
#   A static library whose folder is its include root's last component:
#   platform/basic/basic.h is included as "basic/basic.h" via the parent folder.
function(orvane_library name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS;PUBLIC_INCLUDE" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  get_filename_component(parent ${CMAKE_CURRENT_SOURCE_DIR} DIRECTORY)
  target_include_directories(${name} PUBLIC ${parent} ${CMAKE_CURRENT_SOURCE_DIR} ${A_PUBLIC_INCLUDE})
  target_link_libraries(${name} PUBLIC ${A_LIBS})
  target_compile_options(${name} PRIVATE -Wall -Wextra)
endfunction()

# orvane_program(NAME SOURCES ... LIBS ...)
function(orvane_program name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${ORVANE_BIN_DIR})
endfunction()

# orvane_test(NAME SOURCES ... LIBS ... [TIMEOUT s])
#   A GoogleTest executable registered with ctest. Widget tests run on the
#   offscreen platform; the environment is set here, never in the tests.
function(orvane_test name)
  cmake_parse_arguments(A "" "TIMEOUT" "SOURCES;LIBS;ENV" ${ARGN})
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 120)
  endif()
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS} GTest::gtest GTest::gmock orvane_test_main)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/bin)
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT ${A_TIMEOUT}
               ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ORVANE_TWIPS_PER_PIXEL=15;ORVANE_BIN_DIR=${ORVANE_BIN_DIR};ORVANE_SOURCE_DIR=${CMAKE_SOURCE_DIR};ORVANE_FIXTURES=${CMAKE_SOURCE_DIR}/tests/fixtures;${A_ENV}")
endfunction()

# orvane_bench(NAME SOURCES ... LIBS ...): Google Benchmark, never run by ctest.
function(orvane_bench name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS} benchmark::benchmark)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench/bin)
endfunction()
