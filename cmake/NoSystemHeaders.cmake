# Fails when a source of ROOT outside a tests/ folder includes a POSIX system
# header: only the platform layer talks to the system.
#   cmake -DROOT=<folder> -P NoSystemHeaders.cmake
file(GLOB_RECURSE sources RELATIVE ${ROOT} ${ROOT}/*.cpp ${ROOT}/*.h)
# Judged below ROOT only: the clone itself may lie under a folder named tests.
list(FILTER sources EXCLUDE REGEX "(^|/)tests/")
set(pattern "#include <((unistd|fcntl|termios|poll|pthread|dlfcn|signal|pwd|dirent)\\.h|sys/)")
set(offenders)
foreach(source ${sources})
  file(STRINGS ${ROOT}/${source} hits REGEX "${pattern}")
  if(hits)
    list(APPEND offenders "${source}: ${hits}")
  endif()
endforeach()
if(offenders)
  list(JOIN offenders "\n  " text)
  message(FATAL_ERROR "system headers outside the platform layer:\n  ${text}")
endif()
