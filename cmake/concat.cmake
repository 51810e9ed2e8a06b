# Joins text files into one, in the order given, each ending with a newline.
#   cmake -DOUTPUT=<file> "-DINPUTS=<a;b>" -P concat.cmake

set(text "")
foreach(input IN LISTS INPUTS)
  file(READ "${input}" part)
  string(APPEND text "${part}")
  if(NOT part MATCHES "\n$")
    string(APPEND text "\n")
  endif()
endforeach()

include(${CMAKE_CURRENT_LIST_DIR}/write_if_changed.cmake)
dori_write_if_changed("${OUTPUT}" "${text}")
