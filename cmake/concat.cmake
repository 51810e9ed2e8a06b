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

# Rewritten only when it changes, so that nothing after it rebuilds.
set(old "")
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
endif()
if(NOT old STREQUAL text)
  file(WRITE "${OUTPUT}" "${text}")
endif()
