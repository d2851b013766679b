# Included by ctest when it starts: lists a test program's tests and adds
# one ctest test per chunk of a suite's tests, each run in one process with a
# filter. The list is made again only when the program is newer than it.
#
# zeb_add_test_chunks(<program> <working dir> <list file> <tests per process> <timeout>)
function(zeb_add_test_chunks program workdir list_file per_process timeout)
  if(NOT EXISTS "${list_file}" OR NOT "${list_file}" IS_NEWER_THAN "${program}"
     OR NOT "${list_file}" IS_NEWER_THAN "${CMAKE_CURRENT_LIST_FILE}"
     OR NOT "${list_file}" IS_NEWER_THAN "${CMAKE_CURRENT_FUNCTION_LIST_FILE}")
    zeb_write_test_chunks("${program}" "${workdir}" "${list_file}" ${per_process} ${timeout})
  endif()
  if(EXISTS "${list_file}")
    include("${list_file}")
  else()
    # Never silent: a program that cannot list its tests is a failing test,
    # and the next run lists it again.
    get_filename_component(name "${program}" NAME)
    add_test("${name}.ListsItsTests" /bin/sh -c [==[cat "$0"; exit 1]==] "${list_file}.errors")
  endif()
endfunction()

function(zeb_write_test_chunks program workdir list_file per_process timeout)
  execute_process(COMMAND "${program}" --gtest_list_tests WORKING_DIRECTORY "${workdir}"
                  TIMEOUT 60 RESULT_VARIABLE rc OUTPUT_VARIABLE listed ERROR_VARIABLE errors)
  if(NOT rc EQUAL 0)
    file(REMOVE "${list_file}")
    file(WRITE "${list_file}.errors" "${program} --gtest_list_tests: ${rc}\n${errors}")
    return()
  endif()
  # Parameter comments ("  # GetParam() = ...") may hold brackets and
  # semicolons, which a CMake list would not split on.
  string(REGEX REPLACE "  #[^\n]*" "" listed "${listed}")
  string(REPLACE ";" "" listed "${listed}")
  string(REPLACE "[" "" listed "${listed}")
  string(REPLACE "]" "" listed "${listed}")
  string(REPLACE "\n" ";" lines "${listed}")

  set(script "")
  set(suite "")
  set(chunk "")
  set(count 0)
  foreach(line IN LISTS lines)
    if(line MATCHES "^  ([^ ]+)$")
      set(test "${CMAKE_MATCH_1}")
      if(test MATCHES "^DISABLED_" OR suite MATCHES "(^|/)DISABLED_")
        continue()
      endif()
      list(APPEND chunk "${suite}.${test}")
      math(EXPR count "${count} + 1")
      if(NOT count LESS per_process)
        zeb_append_chunk()
      endif()
    elseif(line MATCHES "^([^ ]+)\\.$")
      zeb_append_chunk()
      set(suite "${CMAKE_MATCH_1}")
    endif()  # anything else is what the program printed besides
  endforeach()
  zeb_append_chunk()
  file(WRITE "${list_file}" "${script}")
endfunction()

# Adds the tests gathered in <chunk> to <script> as one ctest test, named by its filter.
macro(zeb_append_chunk)
  if(chunk)
    list(JOIN chunk ":" filter)
    string(APPEND script
           "add_test([==[${filter}]==] [==[${program}]==] [==[--gtest_filter=${filter}]==])\n"
           "set_tests_properties([==[${filter}]==] PROPERTIES TIMEOUT ${timeout}"
           " WORKING_DIRECTORY [==[${workdir}]==])\n")
    set(chunk "")
    set(count 0)
  endif()
endmacro()
