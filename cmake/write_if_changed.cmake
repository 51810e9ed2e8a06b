# Writes the text to the file only when it differs from what the file holds,
# so that what depends on the file does not rebuild for nothing.
function(dori_write_if_changed path text)
  set(old "")
  if(EXISTS "${path}")
    file(READ "${path}" old)
  endif()
  if(NOT old STREQUAL text)
    file(WRITE "${path}" "${text}")
  endif()
endfunction()
