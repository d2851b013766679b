# Fails when a source of ROOT outside a tests/ folder includes a POSIX system
# header: only the platform layer talks to the system.
#   cmake -DROOT=<folder> -P NoSystemHeaders.cmake
file(GLOB_RECURSE sources ${ROOT}/*.cpp ${ROOT}/*.h)
list(FILTER sources EXCLUDE REGEX "/tests/")
set(pattern "#include <((unistd|fcntl|termios|poll|pthread|dlfcn|signal|pwd|dirent)\\.h|sys/)")
set(offenders)
foreach(source ${sources})
  file(STRINGS ${source} hits REGEX "${pattern}")
  if(hits)
    file(RELATIVE_PATH name ${ROOT} ${source})
    list(APPEND offenders "${name}: ${hits}")
  endif()
endforeach()
if(offenders)
  list(JOIN offenders "\n  " text)
  message(FATAL_ERROR "system headers outside the platform layer:\n  ${text}")
endif()
