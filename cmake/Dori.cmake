# Shared helpers for the components.

set(DORI_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast
    -Wcast-align -Woverloaded-virtual -Wimplicit-fallthrough
    # GCC 12 reports overlapping memcpy inside std::string at -O2/-O3 where
    # there is none (its bug 105329); the warning is off rather than noise.
    $<$<CXX_COMPILER_ID:GNU>:-Wno-restrict>)

# dori_component(NAME <lib> SOURCES ... DEPS ...)
# A static library with public headers in include/.
function(dori_component)
  cmake_parse_arguments(C "" "NAME" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${C_NAME} STATIC ${C_SOURCES})
  target_include_directories(${C_NAME} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include)
  target_compile_options(${C_NAME} PRIVATE ${DORI_WARNINGS})
  target_link_libraries(${C_NAME} PUBLIC ${C_DEPS} PRIVATE ${C_PRIVATE_DEPS})
endfunction()

# dori_tests(NAME <exe> LABEL <component> SOURCES ... DEPS ...)
# One test binary per component; every test is registered with its label.
function(dori_tests)
  cmake_parse_arguments(T "" "NAME;LABEL" "SOURCES;DEPS" ${ARGN})
  if(NOT DORI_TESTS OR NOT T_SOURCES)
    return()
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  target_compile_options(${T_NAME} PRIVATE ${DORI_WARNINGS})
  target_link_libraries(${T_NAME} PRIVATE ${T_DEPS} dori_testsupport GTest::gmock GTest::gtest_main)
  include(GoogleTest)
  gtest_discover_tests(${T_NAME}
    PROPERTIES LABELS ${T_LABEL}
    DISCOVERY_TIMEOUT 60)
endfunction()
