# kx_check_listed(<folder> <listed>... [EXCEPT <files>...])
# Every .cpp and .c file of <folder> must be among <listed> (full paths) or
# the EXCEPT names: a source left out of its list fails the configure step.
function(kx_check_listed folder)
  cmake_parse_arguments(KX "" "" "EXCEPT" ${ARGN})
  file(GLOB present RELATIVE ${folder} ${folder}/*.cpp ${folder}/*.c)
  foreach(f ${present})
    if(NOT ${folder}/${f} IN_LIST KX_UNPARSED_ARGUMENTS AND NOT f IN_LIST KX_EXCEPT)
      message(FATAL_ERROR "${folder}/${f} is in no source list")
    endif()
  endforeach()
endfunction()

# kx_library(<name> [SOURCES <files>...] [DEPS <targets>...])
# A static library of the listed sources of the current folder. A library
# without sources is an interface target, so the layering is declared
# before the code arrives. The folders are added bottom up: a library may
# link only the project's libraries defined before it, and linking a later
# one fails the configure step.
function(kx_library name)
  cmake_parse_arguments(KX "" "" "SOURCES;DEPS" ${ARGN})
  foreach(dep ${KX_DEPS})
    if(dep MATCHES "^kx_" AND NOT TARGET ${dep})
      message(FATAL_ERROR "${name} links ${dep}, which is not a layer below it")
    endif()
  endforeach()
  list(TRANSFORM KX_SOURCES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
  file(GLOB programs RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/main.cpp
       ${CMAKE_CURRENT_SOURCE_DIR}/*_main.cpp)
  kx_check_listed(${CMAKE_CURRENT_SOURCE_DIR} ${KX_SOURCES} EXCEPT ${programs})
  if(KX_SOURCES)
    add_library(${name} STATIC ${KX_SOURCES})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/platform)
    target_link_libraries(${name} PUBLIC ${KX_DEPS})
    kx_unity_alone(${name})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/platform)
    target_link_libraries(${name} INTERFACE ${KX_DEPS})
  endif()
endfunction()

# kx_check_layer_list(<readme> <folders>...)
# The folders that <readme> lists as "- `folder/`" lines must be <folders>,
# in that order, and every folder beside <readme> must be among them.
function(kx_check_layer_list readme)
  set(folders ${ARGN})
  file(STRINGS ${readme} lines REGEX "^- `[a-z_]+/`")
  set(listed)
  foreach(line ${lines})
    string(REGEX REPLACE "^- `([a-z_]+)/`.*" "\\1" folder "${line}")
    list(APPEND listed ${folder})
  endforeach()
  if(NOT listed STREQUAL folders)
    message(FATAL_ERROR "${readme} lists the folders \"${listed}\"; the build adds \"${folders}\"")
  endif()
  get_filename_component(root ${readme} DIRECTORY)
  file(GLOB entries RELATIVE ${root} ${root}/*)
  foreach(entry ${entries})
    if(IS_DIRECTORY ${root}/${entry} AND NOT entry IN_LIST folders)
      message(FATAL_ERROR "${root}/${entry} is not in the layer list of ${readme}")
    endif()
  endforeach()
endfunction()

# kx_test_compile_options(<target>)
# The code under test keeps both sanitizers and -O1; the tests' own sources
# compile unoptimised under AddressSanitizer alone (without its checks of
# variables used outside their scope), in a third of the time.
function(kx_test_compile_options target)
  if(KX_SANITIZE)
    target_compile_options(${target} PRIVATE -fno-sanitize=undefined -fno-sanitize-address-use-after-scope -O0)
  endif()
  kx_test_side_warnings(${target})
endfunction()

# kx_test_side_warnings(<target>)
# GCC 12 at -O3 takes the standard library's string and vector copies
# inlined into test and benchmark code (a literal assigned or prepended to a
# string, a set of vectors) for overlapping or oversized copies. The tests
# build strings that way everywhere and run under AddressSanitizer, which
# finds the real faults, so their programs go without these warnings there;
# the library sources keep them.
function(kx_test_side_warnings target)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
     AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-restrict -Wno-stringop-overflow
                           -Wno-stringop-overread -Wno-array-bounds)
  endif()
endfunction()

# kx_tests(<folder> LIBS <targets>... SOURCES <files>... [ELSEWHERE <files>...])
# One GoogleTest program per test folder, from the listed files of it
# (relative to the folder); ELSEWHERE names its files that other targets
# compile.
function(kx_tests folder)
  cmake_parse_arguments(KX "" "" "LIBS;SOURCES;ELSEWHERE" ${ARGN})
  list(TRANSFORM KX_SOURCES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/ OUTPUT_VARIABLE srcs)
  kx_check_listed(${CMAKE_CURRENT_SOURCE_DIR}/${folder} ${srcs} EXCEPT ${KX_ELSEWHERE})
  if(NOT srcs)
    return()
  endif()
  set(exe ${folder}_tests)
  # Programs over the runtime remove the temporary files their tests leave.
  if(NOT folder STREQUAL "sis")
    list(APPEND srcs ${PROJECT_SOURCE_DIR}/tests/temp_file_cleanup.cpp)
  endif()
  add_executable(${exe} ${srcs})
  target_link_libraries(${exe} PRIVATE ${KX_LIBS} GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads)
  target_include_directories(${exe} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  # Test files share most of what they instantiate (GoogleTest's and the
  # standard library's templates): larger batches compile it less often.
  set_target_properties(${exe} PROPERTIES UNITY_BUILD_BATCH_SIZE 16)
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
  kx_test_compile_options(${exe})
  # Precompiling the header costs about what three translation units spend
  # parsing it: programs with fewer go without.
  kx_translation_units(${exe} units)
  if(KX_TEST_PCH AND units GREATER_EQUAL 3)
    target_precompile_headers(${exe} PRIVATE
      <gtest/gtest.h> <string> <vector> <algorithm> <set> <map> <memory> <random>)
  endif()
  gtest_discover_tests(${exe} DISCOVERY_TIMEOUT 120 WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
endfunction()
