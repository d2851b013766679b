# Helpers shared by every folder's CMakeLists.txt.
#
# Sources are collected per folder so that a new file joins its target without
# touching a shared list; a folder's tests/ and the folders named in EXCLUDE
# belong to other targets. Paths are judged relative to the collected folder,
# so the folders above the clone (a "tests" or a "c++" in them) do not count.

# zeb_sources(<var> <dir> [EXCLUDE <subdir>...])
function(zeb_sources var dir)
  cmake_parse_arguments(ARG "" "" "EXCLUDE" ${ARGN})
  file(GLOB_RECURSE found CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
  set(kept)
  foreach(path ${found})
    file(RELATIVE_PATH rel ${dir} ${path})
    if(rel MATCHES "(^|/)tests/")
      continue()
    endif()
    set(excluded FALSE)
    foreach(sub ${ARG_EXCLUDE})
      string(FIND "${rel}" "${sub}/" at)
      if(at EQUAL 0)
        set(excluded TRUE)
      endif()
    endforeach()
    if(NOT excluded)
      list(APPEND kept ${path})
    endif()
  endforeach()
  set(${var} ${kept} PARENT_SCOPE)
endfunction()

# zeb_has_file(<var> <name-regex> <paths>...): TRUE when a file name matches.
function(zeb_has_file var regex)
  set(${var} FALSE PARENT_SCOPE)
  foreach(path ${ARGN})
    get_filename_component(name ${path} NAME)
    if(name MATCHES "${regex}")
      set(${var} TRUE PARENT_SCOPE)
    endif()
  endforeach()
endfunction()

# Our own targets that do not exist yet (no code) are left out of a link list.
function(zeb_present_links var)
  set(out)
  foreach(item ${ARGN})
    if(TARGET ${item} OR NOT item MATCHES "^(Platform|Zeb_|Vasko|KorQ|Sim)")
      list(APPEND out ${item})
    endif()
  endforeach()
  set(${var} ${out} PARENT_SCOPE)
endfunction()

# zeb_links_qt(<var> <link>...): TRUE when one of the links brings in Qt,
# directly or through one of our libraries.
function(zeb_links_qt var)
  set(${var} FALSE PARENT_SCOPE)
  foreach(item ${ARGN})
    if(item MATCHES "^Qt6::")
      set(${var} TRUE PARENT_SCOPE)
      return()
    endif()
    if(TARGET ${item} AND NOT item MATCHES "::")
      get_target_property(deps ${item} INTERFACE_LINK_LIBRARIES)
      if(deps)
        zeb_links_qt(found ${deps})
        if(found)
          set(${var} TRUE PARENT_SCOPE)
          return()
        endif()
      endif()
    endif()
  endforeach()
endfunction()

# Headers every translation unit of a target re-parses otherwise: GoogleTest
# for the test programs, Qt for the targets that use it.
set(ZEB_PCH_STD <algorithm> <cstdint> <functional> <map> <memory> <mutex>
    <string> <string_view> <thread> <vector>)
set(ZEB_PCH_TEST <gtest/gtest.h>)
set(ZEB_PCH_QT <QApplication> <QString> <QWidget> <QPainter> <QPushButton>
    <QTimer> <QImage>)

# zeb_precompile(<target> TEST|LIBRARY <link>...)
# Targets of one kind share the first one's header (each costs ~100 MB and a
# compile): test programs, test programs with Qt, libraries with Qt.
function(zeb_precompile target kind)
  set(headers ${ZEB_PCH_STD})
  set(group ${kind})
  if(kind STREQUAL "TEST")
    list(APPEND headers ${ZEB_PCH_TEST})
  endif()
  zeb_links_qt(qt ${ARGN})
  if(qt)
    list(APPEND headers ${ZEB_PCH_QT})
    string(APPEND group "_QT")
  elseif(kind STREQUAL "LIBRARY")
    return()  # a plain library's files share too little to pay for a header
  endif()
  get_property(first GLOBAL PROPERTY ZEB_PCH_${group})
  if(first)
    target_precompile_headers(${target} REUSE_FROM ${first})
  else()
    target_precompile_headers(${target} PRIVATE ${headers})
    set_property(GLOBAL PROPERTY ZEB_PCH_${group} ${target})
  endif()
endfunction()

# Libraries compile in batches of files as well (one translation unit each):
# a file's file-scope names (also in its anonymous namespace) and its macros
# must then be unique within its library, and each file must still compile
# on its own (-DZEB_LIBRARY_BATCHES=OFF shows a missing include). A library
# whose files clash can be listed below to compile file by file until they
# are renamed; none needs it now.
option(ZEB_LIBRARY_BATCHES "Compile libraries in batches of files" ON)
set(ZEB_LIBRARY_BATCH_SIZE 8 CACHE STRING "Library files per batch")
set(ZEB_LIBRARIES_UNBATCHED)

# zeb_library(<name> SHARED|STATIC DIR <dir> [NO_INSTALL] [EXCLUDE ...] [LINK ...])
# A shared library installs to lib/, unless it is a test peer (NO_INSTALL).
function(zeb_library name kind)
  cmake_parse_arguments(ARG "NO_INSTALL" "DIR" "EXCLUDE;LINK" ${ARGN})
  zeb_sources(srcs ${ARG_DIR} EXCLUDE ${ARG_EXCLUDE})
  zeb_has_file(has_code "\\.cpp$" ${srcs})
  if(NOT has_code)
    return()  # a target appears once it has code
  endif()
  add_library(${name} ${kind} ${srcs})
  if(ZEB_LIBRARY_BATCHES AND NOT name IN_LIST ZEB_LIBRARIES_UNBATCHED)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON
                          UNITY_BUILD_BATCH_SIZE ${ZEB_LIBRARY_BATCH_SIZE})
  endif()
  # No <name>_EXPORTS define: exports are marked by attribute, and libraries
  # can share one precompiled header only with the same defines.
  set_target_properties(${name} PROPERTIES DEFINE_SYMBOL "")
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/GLOB ${CMAKE_SOURCE_DIR})
  zeb_present_links(links ${ARG_LINK})
  target_link_libraries(${name} PUBLIC ${links})
  zeb_precompile(${name} LIBRARY ${links})
  if(kind STREQUAL "SHARED" AND NOT ARG_NO_INSTALL)
    install(TARGETS ${name} LIBRARY DESTINATION lib)
  endif()
endfunction()

# Test programs are most of a build's compile time: each file re-reads the same
# headers and instantiates the same GoogleTest templates. They compile in
# batches of files (one translation unit each), and without optimisation,
# in about half the time -O1 takes; the code under test keeps
# the build's optimisation.
# A test file's file-scope names (also in its anonymous namespace) must then
# be unique within its program. In the AddressSanitizer build the test code
# leaves out the undefined-behaviour checks, which double its compile time;
# the code under test keeps them.
option(ZEB_TEST_BATCHES "Compile test programs in batches of files" ON)
set(ZEB_TEST_BATCH_SIZE 8 CACHE STRING "Test files per batch")

function(zeb_test_compile_cost name)
  if(ZEB_TEST_BATCHES)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON
                          UNITY_BUILD_BATCH_SIZE ${ZEB_TEST_BATCH_SIZE})
    # A batch includes its files, so GCC takes a fixture in a file's anonymous
    # namespace for one declared in a header and warns about its linkage.
    target_compile_options(${name} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  endif()
  target_compile_options(${name} PRIVATE -O0)
  if(ZEB_SANITIZE STREQUAL "address")
    target_compile_options(${name} PRIVATE -fno-sanitize=undefined)
  endif()
endfunction()

# zeb_tests(<name> DIR <dir> [LINK ...]): one GoogleTest program of <dir>/*.cpp.
function(zeb_tests name)
  cmake_parse_arguments(ARG "" "DIR" "LINK" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp ${ARG_DIR}/*.h)
  zeb_has_file(has_code "\\.cpp$" ${srcs})
  if(NOT has_code)
    return()
  endif()
  add_executable(${name} ${srcs})
  zeb_test_compile_cost(${name})
  zeb_present_links(links ${ARG_LINK})
  target_link_libraries(${name} PRIVATE ${links} GTest::gmock GTest::gtest)
  zeb_has_file(has_main "^main\\.cpp$" ${srcs})
  if(NOT has_main)
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  zeb_precompile(${name} TEST ${links})
  zeb_discover_tests(${name})
endfunction()

# A test process's start and end (loading Qt and our libraries, a sanitizer's
# set-up and leak check) cost about as much CPU in the sanitizer builds as
# the tests themselves: a few tests of one suite share a process. A test must
# then leave nothing behind that another test of its suite would meet; 1
# runs every test alone.
set(ZEB_TESTS_PER_PROCESS 4 CACHE STRING "Tests of a suite run in one process")

# zeb_discover_tests(<name>): ctest lists the program's tests when it starts.
function(zeb_discover_tests name)
  set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_chunks.cmake)
  file(GENERATE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/${name}_include.cmake CONTENT
       "include([==[${CMAKE_SOURCE_DIR}/cmake/ZebTestChunks.cmake]==])
zeb_add_test_chunks([==[$<TARGET_FILE:${name}>]==] [==[${CMAKE_CURRENT_BINARY_DIR}]==]
                    [==[${list_file}]==] ${ZEB_TESTS_PER_PROCESS} 600)
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES
               ${CMAKE_CURRENT_BINARY_DIR}/${name}_include.cmake)
endfunction()

# Benchmarks and soaks print figures, and a sanitizer build's figures mean
# nothing: only the plain build makes them.
if(ZEB_SANITIZE)
  set(ZEB_BENCHMARKS OFF)
else()
  set(ZEB_BENCHMARKS ON)
endif()

# zeb_benchmark(<name> <source>... LINK <lib>...): a program that prints figures.
function(zeb_benchmark name)
  cmake_parse_arguments(ARG "" "" "LINK" ${ARGN})
  if(ZEB_BENCHMARKS)
    add_executable(${name} ${ARG_UNPARSED_ARGUMENTS})
    target_link_libraries(${name} PRIVATE ${ARG_LINK})
  endif()
endfunction()

# zeb_no_system_headers(<name>): a test that fails when a source of this folder
# outside tests/ includes a system header; only the platform layer may.
function(zeb_no_system_headers name)
  add_test(NAME ${name}_NoSystemHeaders
           COMMAND ${CMAKE_COMMAND} -DROOT=${CMAKE_CURRENT_SOURCE_DIR}
                   -P ${CMAKE_SOURCE_DIR}/cmake/NoSystemHeaders.cmake)
endfunction()
