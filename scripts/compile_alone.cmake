# cmake -DDATABASE=<compile_commands.json> -DSOURCE_DIR=<repo> -DOUTPUT=<file.ninja>
#       -P compile_alone.cmake
#
# Writes a Ninja file with one syntax-only compile per source of the
# database that lies in src/ or platform/ (each as the build compiles it,
# without the batches of a unity build), and one per header of those
# folders that no source includes first, included alone into an empty file
# with the flags of a source of its folder. A header that needs another one
# it does not include fails there, whatever includes it elsewhere.
cmake_minimum_required(VERSION 3.20)

file(READ "${DATABASE}" database)
string(JSON count LENGTH "${database}")
math(EXPR last "${count} - 1")

set(rules "rule check\n  command = $cmd && touch $out\n  description = $what\n\n")
set(builds "")
set(number 0)
foreach(i RANGE ${last})
  string(JSON file GET "${database}" ${i} file)
  string(JSON command GET "${database}" ${i} command)
  string(JSON directory GET "${database}" ${i} directory)
  file(RELATIVE_PATH relative "${SOURCE_DIR}" "${file}")
  if(NOT relative MATCHES "^(src|platform)/")
    continue()
  endif()
  # The object and dependency outputs go; the compiler only checks.
  string(REGEX REPLACE " -o [^ ]+" "" command "${command}")
  string(REGEX REPLACE " -M(D|MD)" "" command "${command}")
  string(REGEX REPLACE " -M[TFQ] [^ ]+" "" command "${command}")
  string(REGEX REPLACE " -c " " -fsyntax-only " command "${command}")
  string(REPLACE "$" "$$" command "${command}")
  get_filename_component(folder "${file}" DIRECTORY)
  # Everything before the source: the compiler and its flags.
  string(REGEX REPLACE " -fsyntax-only .*$" "" flags "${command}")
  if(NOT DEFINED flags_of_${folder})
    set(flags_of_${folder} "cd ${directory} && ${flags}")
  endif()
  string(APPEND builds "build alone/${number}.ok: check\n"
         "  cmd = (cd ${directory} && ${command})\n  what = source ${relative}\n")
  math(EXPR number "${number} + 1")
  # A header that a source includes before anything else compiles alone
  # there already.
  file(READ "${file}" text)
  if(text MATCHES "^(([ \t]*(//[^\n]*)?\n)+)")
    string(LENGTH "${CMAKE_MATCH_1}" lead)
    string(SUBSTRING "${text}" ${lead} -1 text)
  endif()
  if(text MATCHES "^#include \"([^\"]+)\"")
    set(included "${CMAKE_MATCH_1}")
    string(REGEX MATCHALL " -I[^ ]+" dirs "${command}")
    list(TRANSFORM dirs REPLACE "^ -I" "")
    foreach(dir "${folder}" ${dirs})
      if(EXISTS "${dir}/${included}")
        file(REAL_PATH "${dir}/${included}" first)
        set(first_in_${first} TRUE)
        break()
      endif()
    endforeach()
  endif()
endforeach()

file(GLOB_RECURSE headers RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/src/*.h"
     "${SOURCE_DIR}/platform/*.h")
list(SORT headers)
foreach(header ${headers})
  file(REAL_PATH "${SOURCE_DIR}/${header}" path)
  if(first_in_${path})
    continue()
  endif()
  get_filename_component(folder "${SOURCE_DIR}/${header}" DIRECTORY)
  if(NOT DEFINED flags_of_${folder})
    message(FATAL_ERROR "no source of ${folder} in ${DATABASE} gives the flags of ${header}")
  endif()
  string(APPEND builds "build alone/${number}.ok: check\n"
         "  cmd = (${flags_of_${folder}} -fsyntax-only -include ${SOURCE_DIR}/${header} -x c++ /dev/null)\n"
         "  what = header ${header}\n")
  math(EXPR number "${number} + 1")
endforeach()

file(WRITE "${OUTPUT}" "${rules}${builds}")
message(STATUS "${number} compiles in ${OUTPUT}")
