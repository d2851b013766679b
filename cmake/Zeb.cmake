# Helpers shared by every folder's CMakeLists.txt.
#
# Sources are collected per folder so that a new file joins its target without
# touching a shared list; a folder's tests/ and the folders named in EXCLUDE
# belong to other targets.

# zeb_sources(<var> <dir> [EXCLUDE <subdir>...])
function(zeb_sources var dir)
  cmake_parse_arguments(ARG "" "" "EXCLUDE" ${ARGN})
  file(GLOB_RECURSE found CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
  list(FILTER found EXCLUDE REGEX "/tests/")
  foreach(sub ${ARG_EXCLUDE})
    list(FILTER found EXCLUDE REGEX "^${dir}/${sub}/")
  endforeach()
  set(${var} ${found} PARENT_SCOPE)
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

# zeb_library(<name> SHARED|STATIC DIR <dir> [EXCLUDE ...] [LINK ...])
function(zeb_library name kind)
  cmake_parse_arguments(ARG "" "DIR" "EXCLUDE;LINK" ${ARGN})
  zeb_sources(srcs ${ARG_DIR} EXCLUDE ${ARG_EXCLUDE})
  if(NOT "${srcs}" MATCHES "\\.cpp")
    return()  # a target appears once it has code
  endif()
  add_library(${name} ${kind} ${srcs})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/GLOB ${CMAKE_SOURCE_DIR})
  zeb_present_links(links ${ARG_LINK})
  target_link_libraries(${name} PUBLIC ${links})
endfunction()

# zeb_tests(<name> DIR <dir> [LINK ...]): one GoogleTest program of <dir>/*.cpp.
function(zeb_tests name)
  cmake_parse_arguments(ARG "" "DIR" "LINK" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp ${ARG_DIR}/*.h)
  if(NOT "${srcs}" MATCHES "\\.cpp")
    return()
  endif()
  add_executable(${name} ${srcs})
  zeb_present_links(links ${ARG_LINK})
  target_link_libraries(${name} PRIVATE ${links} GTest::gmock GTest::gtest)
  if(NOT "${srcs}" MATCHES "main\\.cpp")
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES TIMEOUT 300)
endfunction()
