# Fuzz targets of the readers of outside bytes.
#
# zeb_fuzz_target(<name> SOURCES <file>... [LINK <lib>...] [CORPUS <dir>] [OPTIONS <flag>...])
#
# The sources (relative to the folder's tests/fuzz/) define LLVMFuzzerTestOneInput;
# the corpus (default tests/fuzz/corpus/<name>) holds the seeds. A normal build
# links the target with a replay driver and registers the test
# fuzz_replay.<name>, which feeds every seed once. With ZEB_FUZZ (clang) the
# build makes the libFuzzer program fuzz_<name> instead, and writes
# fuzz/<name>.run with the corpus and the options (libFuzzer flags such as
# -max_len) that scripts/fuzz reads; they follow its defaults (-timeout=10
# -rss_limit_mb=2048), so a target may change those too. ZEB_FUZZ_REPLAYS=OFF
# leaves the replays out (scripts/test does so in the normal build when the
# AddressSanitizer build replays the same seeds with its checks).

option(ZEB_FUZZ "Build the fuzz targets as libFuzzer programs (needs clang)" OFF)
option(ZEB_FUZZ_REPLAYS "Build and register the fuzz replays" ON)
if(ZEB_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "ZEB_FUZZ needs clang: configure with CC=clang CXX=clang++")
  endif()
  # Every library is instrumented for coverage; a finding of either sanitizer
  # ends the input as a crash.
  set(zeb_fuzz_sanitizers -fsanitize=address,undefined -fno-sanitize-recover=undefined)
  add_compile_options(-fsanitize=fuzzer-no-link ${zeb_fuzz_sanitizers} -fno-omit-frame-pointer)
  add_link_options(${zeb_fuzz_sanitizers})
  file(REMOVE_RECURSE ${CMAKE_BINARY_DIR}/fuzz)  # run files of targets that are gone
elseif(ZEB_FUZZ_REPLAYS)
  add_library(ZebFuzzReplay STATIC ${CMAKE_SOURCE_DIR}/GLOB/PLATFORM/tests/fuzz/ReplayMain.cpp)
endif()

function(zeb_fuzz_target name)
  cmake_parse_arguments(ARG "" "CORPUS" "SOURCES;LINK;OPTIONS" ${ARGN})
  if(ZEB_SANITIZE STREQUAL "thread")
    return()  # a replay runs one thread: nothing for the thread checker to find
  endif()
  if(NOT ZEB_FUZZ AND NOT ZEB_FUZZ_REPLAYS)
    return()
  endif()
  foreach(lib ${ARG_LINK})
    if(lib MATCHES "^(Platform|Zeb_|Vasko|KorQ|Sim)" AND NOT TARGET ${lib})
      return()  # the library has no code yet
    endif()
  endforeach()
  set(dir ${CMAKE_CURRENT_SOURCE_DIR}/tests/fuzz)
  if(NOT ARG_CORPUS)
    set(ARG_CORPUS corpus/${name})
  endif()
  cmake_path(ABSOLUTE_PATH ARG_CORPUS BASE_DIRECTORY ${dir})
  if(NOT IS_DIRECTORY ${ARG_CORPUS})
    message(SEND_ERROR "fuzz target ${name}: its seeds belong in the folder ${ARG_CORPUS}")
  endif()
  set(srcs)
  foreach(src ${ARG_SOURCES})
    cmake_path(ABSOLUTE_PATH src BASE_DIRECTORY ${dir})
    list(APPEND srcs ${src})
  endforeach()

  add_executable(fuzz_${name} ${srcs})
  target_link_libraries(fuzz_${name} PRIVATE ${ARG_LINK})
  if(ZEB_FUZZ)
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    string(JOIN " " options ${ARG_OPTIONS})
    file(WRITE ${CMAKE_BINARY_DIR}/fuzz/${name}.run "corpus=${ARG_CORPUS}\noptions=${options}\n")
  else()
    target_link_libraries(fuzz_${name} PRIVATE ZebFuzzReplay)
    add_test(NAME fuzz_replay.${name} COMMAND fuzz_${name} ${ARG_CORPUS})
    set_tests_properties(fuzz_replay.${name} PROPERTIES TIMEOUT 120)
  endif()
endfunction()
