# System libraries: MiniSat, BuDDy, zlib, rapidxml, GoogleTest.
find_package(Threads REQUIRED)
find_package(ZLIB REQUIRED)

find_path(MINISAT_INCLUDE_DIR minisat/simp/SimpSolver.h REQUIRED)
find_library(MINISAT_LIBRARY NAMES libminisat.a minisat REQUIRED)
add_library(kx_ext_minisat INTERFACE)
target_include_directories(kx_ext_minisat SYSTEM INTERFACE ${MINISAT_INCLUDE_DIR})
target_link_libraries(kx_ext_minisat INTERFACE ${MINISAT_LIBRARY})
target_compile_definitions(kx_ext_minisat INTERFACE __STDC_LIMIT_MACROS __STDC_FORMAT_MACROS)

find_path(BUDDY_INCLUDE_DIR bdd.h REQUIRED)
find_library(BUDDY_LIBRARY bdd REQUIRED)
add_library(kx_ext_buddy INTERFACE)
target_include_directories(kx_ext_buddy SYSTEM INTERFACE ${BUDDY_INCLUDE_DIR})
target_link_libraries(kx_ext_buddy INTERFACE ${BUDDY_LIBRARY})

find_path(RAPIDXML_INCLUDE_DIR rapidxml/rapidxml.hpp REQUIRED)
add_library(kx_ext_rapidxml INTERFACE)
target_include_directories(kx_ext_rapidxml SYSTEM INTERFACE ${RAPIDXML_INCLUDE_DIR})

find_package(BISON)
find_package(FLEX)
