# Small helpers shared by every folder of the tree.

# Adds DIR when it holds a CMakeLists.txt; further arguments (such as
# EXCLUDE_FROM_ALL) go to add_subdirectory.
function(kx_add_subdirectory_if_present dir)
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
    add_subdirectory(${dir} ${ARGN})
  endif()
endfunction()

# Adds every direct child folder that holds a CMakeLists.txt, in name order.
function(kx_add_child_directories)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
       ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child}
       AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# kx_static_library(NAME [EXCLUDE dir...]): a static library of every .cpp
# below the current folder but the excluded folders (CONFIGURE_DEPENDS, so a
# new file needs no edit here).
function(kx_static_library name)
  cmake_parse_arguments(arg "" "" "EXCLUDE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  foreach(dir IN LISTS arg_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/${dir}/")
  endforeach()
  if(NOT sources)
    set(stub ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
    file(WRITE ${stub} "// no sources yet\n")
    set(sources ${stub})
  endif()
  add_library(${name} STATIC ${sources})
endfunction()

# kx_label_target(LABEL TARGET...): the target LABEL_tests builds the given
# targets, which the tests of that label need; a tree that runs only them
# (ctest -L LABEL) builds that target and nothing more.
function(kx_label_target label)
  if(NOT TARGET ${label}_tests)
    add_custom_target(${label}_tests)
  endif()
  add_dependencies(${label}_tests ${ARGN})
endfunction()

# kx_test_code_options(): the code of the current folder and below is the
# tests' own (the test programs, their shared fakes, the fuzz targets'
# replay programs) or programs the tree only builds (the benchmarks, which
# scripts/bench.sh measures in a Release tree of its own). In a
# RelWithDebInfo tree it is compiled with line tables, its failures still
# reported with file and line, while the libraries and tools it drives keep
# the tree's flags. In the normal tree at -O1 (the tree's -O2 -g compiles
# that code, mostly assertion macros that GCC's optimiser spends its time
# on, in about twice the time), so that the warnings that need the
# optimiser's analyses still see it. In a sanitizer tree, whose libraries
# are at -O1, at -Og: the passes the sanitizers' checks rely on still run
# (the object sizes that UndefinedBehaviorSanitizer checks against, which
# -O0 would lose), every load and store is instrumented as at -O1 or more
# so, and a test unit compiles in about 60% of its -O1 time, the largest
# part of those trees' build; the warnings that need the optimiser come
# from the normal tree. Other build types keep their flags.
function(kx_test_code_options)
  if(CMAKE_BUILD_TYPE STREQUAL "RelWithDebInfo")
    if(KX_SANITIZE)
      add_compile_options(-Og -g1)
    else()
      add_compile_options(-O1 -g1)
    endif()
  endif()
endfunction()

# kx_gtest_pch(): the precompiled header that every test program of the tree
# reuses (option KX_PRECOMPILE_HEADERS): the test framework and the standard
# headers the tests include most, compiled once per tree in place of once per
# translation unit. Made once, in the folder of the tests, before the first
# kx_gtest; all test programs share its flags, as reusing it requires.
# Off by default with GCC 12: through a precompiled header its optimiser
# reports libstdc++'s own string copies as -Warray-bounds faults in the
# tests, at -O1 as at -O2 (false positives that the system-header rule hides
# when the same headers are read as text). It would save about a third of a
# test unit's compile time.
set(kx_pch_default ON)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  set(kx_pch_default OFF)
endif()
option(KX_PRECOMPILE_HEADERS "Precompile the test framework's headers once per tree" ${kx_pch_default})
function(kx_gtest_pch)
  if(NOT KX_PRECOMPILE_HEADERS OR TARGET kx_gtest_pch)
    return()
  endif()
  # A program, as the tests are: its header is compiled for a position-
  # independent executable, and one compiled for a library (-fPIC) would be
  # refused by theirs.
  set(stub ${CMAKE_CURRENT_BINARY_DIR}/kx_gtest_pch.cpp)
  file(WRITE ${stub} "// the precompiled header's own translation unit\nint main() { return 0; }\n")
  add_executable(kx_gtest_pch ${stub})
  target_link_libraries(kx_gtest_pch PRIVATE GTest::gtest)
  target_precompile_headers(kx_gtest_pch PRIVATE
    <gtest/gtest.h> <algorithm> <chrono> <cstdint> <filesystem> <fstream> <functional> <map>
    <memory> <sstream> <string> <thread> <vector>)
endfunction()

# The linker of the test programs: gold where the compiler takes it, which
# links these large static programs with their debug information in about
# half the time of the default linker; the deliverables keep the default.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=gold KX_HAVE_GOLD)
set(kx_test_link_options)
if(KX_HAVE_GOLD)
  set(kx_test_link_options -fuse-ld=gold)
endif()

# kx_gtest(NAME SOURCES... LIBS ... [LABELS ...]): one GoogleTest program
# registered with CTest, test by test; each label's target builds it.
function(kx_gtest name)
  cmake_parse_arguments(arg "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${arg_SOURCES})
  target_link_libraries(${name} PRIVATE ${arg_LIBS} GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
  target_link_options(${name} PRIVATE ${kx_test_link_options})
  if(TARGET kx_gtest_pch)
    target_precompile_headers(${name} REUSE_FROM kx_gtest_pch)
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES TIMEOUT 300 LABELS "${arg_LABELS}")
  foreach(label IN LISTS arg_LABELS)
    kx_label_target(${label} ${name})
  endforeach()
endfunction()

# kx_gtest_glob(NAME LIBS ...): kx_gtest over every *_test.cpp in the folder.
function(kx_gtest_glob name)
  cmake_parse_arguments(arg "" "" "LIBS;LABELS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  if(sources)
    kx_gtest(${name} SOURCES ${sources} LIBS ${arg_LIBS} LABELS "${arg_LABELS}")
  endif()
endfunction()

# kx_gtest_folder(NAME LIBS ... [LABELS ...]): one test program of every
# *_test.cpp in the folder, linked with LIBS and the shared test support
# (fakes, recording driver, pictures); then the child folders that have a
# CMakeLists.txt of their own.
function(kx_gtest_folder name)
  cmake_parse_arguments(arg "" "" "LIBS;LABELS" ${ARGN})
  set(libs ${arg_LIBS})
  foreach(dep fake_printer test_recording_driver test_picture test_scripted_port)
    if(TARGET ${dep})
      list(APPEND libs ${dep})
    endif()
  endforeach()
  kx_gtest_glob(${name} LIBS ${libs} LABELS "${arg_LABELS}")
  kx_add_child_directories()
endfunction()

# kx_install_pkg_config(TEMPLATE NAME): installs the pkg-config file NAME,
# made from TEMPLATE (in the current source folder) when the tree is
# installed, with @KX_PC_PREFIX@ the installation prefix of that moment and
# @KX_PC_LIBDIR@, @KX_PC_INCLUDEDIR@ the library and header folders
# (relative to ${prefix} unless they are absolute).
function(kx_install_pkg_config template name)
  foreach(kind LIBDIR INCLUDEDIR)
    if(IS_ABSOLUTE "${CMAKE_INSTALL_${kind}}")
      set(pc_${kind} "${CMAKE_INSTALL_${kind}}")
    else()
      set(pc_${kind} "\${prefix}/${CMAKE_INSTALL_${kind}}")
    endif()
  endforeach()
  set(output ${CMAKE_CURRENT_BINARY_DIR}/pkgconfig/${name})
  # Bracket arguments: the install script must not expand ${prefix}.
  install(CODE "
    set(KX_PC_PREFIX \"\${CMAKE_INSTALL_PREFIX}\")
    set(KX_PC_LIBDIR [==[${pc_LIBDIR}]==])
    set(KX_PC_INCLUDEDIR [==[${pc_INCLUDEDIR}]==])
    set(PROJECT_VERSION [==[${PROJECT_VERSION}]==])
    configure_file([==[${CMAKE_CURRENT_SOURCE_DIR}/${template}]==] [==[${output}]==] @ONLY)")
  install(FILES ${output} DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endfunction()

# kx_unity_alone(FILE...): in a unity build, the given sources of the current
# folder (relative to it) are compiled on their own, outside every batch:
# each defines a file-local name (in an unnamed namespace, or static) that
# another source of its target defines too, so that the two cannot share a
# translation unit. Called in the folder that makes the target.
function(kx_unity_alone)
  list(TRANSFORM ARGN PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/ OUTPUT_VARIABLE files)
  set_source_files_properties(${files} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()
