# Writes a C++ source that carries the bytes of each input file, one function
# per file named after it (base.css -> base_css()).
#   cmake -DOUTPUT=<file.cpp> "-DINPUTS=<a.css;b.css>" -DHEADER=<include> -DNAMESPACE=<ns> -P embed.cmake

set(body "")
set(functions "")
foreach(input IN LISTS INPUTS)
  get_filename_component(stem "${input}" NAME_WE)
  get_filename_component(ext "${input}" EXT)
  string(REPLACE "." "" ext "${ext}")
  string(MAKE_C_IDENTIFIER "${stem}_${ext}" name)
  file(READ "${input}" hex HEX)
  string(LENGTH "${hex}" digits)
  if(digits EQUAL 0)
    message(FATAL_ERROR "${input} is empty")
  endif()
  # 32 bytes per line.
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){32})" "\\1\n    " bytes "${bytes}")
  string(APPEND body "const unsigned char ${name}_bytes[] = {\n    ${bytes}};\n")
  string(APPEND functions "std::string_view ${name}() {\n  return {reinterpret_cast<const char*>(${name}_bytes), sizeof ${name}_bytes};\n}\n")
endforeach()

set(text "// Generated at build time from the files it carries; do not edit.\n#include \"${HEADER}\"\n\nnamespace ${NAMESPACE} {\nnamespace {\n\n${body}\n}  // namespace\n\n${functions}\n}  // namespace ${NAMESPACE}\n")

include(${CMAKE_CURRENT_LIST_DIR}/write_if_changed.cmake)
dori_write_if_changed("${OUTPUT}" "${text}")
