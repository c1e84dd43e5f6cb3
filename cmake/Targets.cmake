# kx_library(<name> [DEPS <targets>...])
# A static library of every .cpp/.c file in the current folder (not in
# subfolders); files named main.cpp or *_main.cpp are programs and are left
# out. A folder without sources yields an interface target, so the layering
# is declared before the code arrives.
function(kx_library name)
  cmake_parse_arguments(KX "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  list(FILTER srcs EXCLUDE REGEX "(^|/)([^/]*_)?main\\.cpp$")
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/platform)
    target_link_libraries(${name} PUBLIC ${KX_DEPS})
    kx_unity_alone(${name})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/platform)
    target_link_libraries(${name} INTERFACE ${KX_DEPS})
  endif()
endfunction()

# kx_tests(<folder> LIBS <targets>...)
# One GoogleTest program per test folder, from every .cpp file in it.
function(kx_tests folder)
  cmake_parse_arguments(KX "" "" "LIBS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  set(exe ${folder}_tests)
  add_executable(${exe} ${srcs})
  target_link_libraries(${exe} PRIVATE ${KX_LIBS} GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads)
  target_include_directories(${exe} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  kx_unity_alone(${exe})
  target_compile_definitions(${exe} PRIVATE
    KX_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data"
    KX_KELVIX_PATH="$<TARGET_FILE:kelvix>"
    KX_DORUNT_PATH="$<TARGET_FILE:dorunt>")
  # Tests that run the programs need them built first; the unfolder's tests
  # do not, so its thread-sanitizer build stays small.
  if(NOT folder STREQUAL "unfold")
    add_dependencies(${exe} kelvix dorunt)
  endif()
  # The code under test keeps both sanitizers and -O1; the tests' own sources
  # compile unoptimised under AddressSanitizer alone, in a third of the time.
  if(KX_SANITIZE)
    target_compile_options(${exe} PRIVATE -fno-sanitize=undefined -O0)
  endif()
  if(KX_TEST_PCH)
    target_precompile_headers(${exe} PRIVATE
      <gtest/gtest.h> <string> <vector> <algorithm> <set> <map> <memory> <random>)
  endif()
  gtest_discover_tests(${exe} DISCOVERY_TIMEOUT 120 WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
endfunction()
