# Shared helpers for the components.

set(DORI_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast
    -Wcast-align -Woverloaded-virtual -Wimplicit-fallthrough
    # GCC 12 reports overlapping memcpy inside std::string at -O2/-O3 where
    # there is none (its bug 105329); the warning is off rather than noise.
    $<$<CXX_COMPILER_ID:GNU>:-Wno-restrict>)

# Standard and library headers nearly every source pulls in, compiled once per
# target instead of once per source.
set(DORI_PCH_HEADERS
  <algorithm> <array> <atomic> <chrono> <cstddef> <cstdint> <cstring> <filesystem> <functional>
  <map> <memory> <mutex> <optional> <set> <span> <string> <string_view> <system_error>
  <unordered_map> <utility> <variant> <vector>
  <nlohmann/json.hpp>)
set(DORI_TEST_PCH_HEADERS ${DORI_PCH_HEADERS} <thread> <gtest/gtest.h> <gmock/gmock.h>)

# Every tree compiles its sources in unity batches (scripts/build turns
# CMAKE_UNITY_BUILD on), the tests too: a batch parses the headers and emits
# the inline code its sources share once instead of once per source, which
# is most of a source's cost. A one-line change recompiles its whole batch:
# eight sources keep that, and the relinks after it, within about 15 s on
# two cores. A source that cannot share a batch (a macro of a system header,
# names another source of its batch defines) is kept out alone with
# SKIP_UNITY_BUILD_INCLUSION; otherwise a clashing helper of an anonymous
# namespace is renamed or shared. Sources that need an option of their own
# are batched apart with it (dori_dsp_sources).
set(CMAKE_UNITY_BUILD_BATCH_SIZE 8)
# The release tree (no tests, GCC's optimised back end) is built whole once a
# run and never edited a line at a time: its libraries join batches of 16,
# about four fifths of the time of two batches of eight. The bench tree's
# libraries are batched as the release tree's, so a bench times the code a
# player runs.
if(NOT DORI_TESTS OR DORI_BENCH)
  set(CMAKE_UNITY_BUILD_BATCH_SIZE 16)
endif()
# A test source shares more of its batch's cost than a library source does
# (GoogleTest, the fixtures, the toolkit's and the application's headers, and
# the sanitized inline code they bring): the tests are joined in batches of
# 16. A changed test recompiles its batch and relinks only its own binary.
set(DORI_TEST_BATCH_SIZE 16)

# With clang they pay in unity batches too: a batch still parses and
# instantiates them once (a library's batch of eight a quarter of its compile
# under the sanitizers, a test batch of sixteen a sixth to two fifths), the
# precompiled header once per target. GCC's optimised batches (the release
# tree) spend their time in the back end: with the header a batch took 0.81
# to 1.0 of its time (0.89 over four), while each target's header cost
# 6 to 7 CPU-s and 110 MB; there a unity batch goes without. The toolkit's and the
# application's own headers stay out of them, so touching one rebuilds only
# the batches that include it.
function(dori_precompile target)
  if(NOT CMAKE_UNITY_BUILD OR CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    target_precompile_headers(${target} PRIVATE ${ARGN})
    # Without its timestamp a clang PCH can be cached by ccache.
    target_compile_options(${target} PRIVATE "$<$<CXX_COMPILER_ID:Clang>:SHELL:-Xclang -fno-pch-timestamp>")
  endif()
endfunction()

# dori_component(NAME <lib> [HOT] SOURCES ... DEPS ... [PCH <header>...])
# A static library with public headers in include/ and private ones in src/.
# HOT marks a library the tests spend their time in (the toolkit, the
# pictures, the base helpers every text goes through): in the sanitized tree
# it is optimised a little, its checks kept. Unoptimised, every vector
# subscript and string view of its loops stays a sanitized call.
# PCH adds headers of this tree to its precompiled header: only a header that
# (nearly) every one of its batches includes anyway, so that touching it
# rebuilds what it rebuilt before.
function(dori_component)
  cmake_parse_arguments(C "HOT" "NAME" "SOURCES;DEPS;PRIVATE_DEPS;PCH" ${ARGN})
  add_library(${C_NAME} STATIC ${C_SOURCES})
  if(C_HOT AND DORI_SANITIZE)
    target_compile_options(${C_NAME} PRIVATE -O1)
  endif()
  target_include_directories(${C_NAME} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include
    PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
  target_compile_options(${C_NAME} PRIVATE ${DORI_WARNINGS})
  target_link_libraries(${C_NAME} PUBLIC ${C_DEPS} PRIVATE ${C_PRIVATE_DEPS} nlohmann_json::nlohmann_json)
  list(LENGTH C_SOURCES count)
  if(count GREATER 2)
    dori_precompile(${C_NAME} ${DORI_PCH_HEADERS} ${C_PCH})
  endif()
endfunction()

# dori_tests(NAME <exe> LABEL <component> SOURCES ... DEPS ... [COST <n>])
# One test binary per component. CTest runs it as a few shards (GoogleTest's
# own sharding), one process each, rather than one process per test; about
# one shard per eight test sources keeps both cores busy. A run without
# earlier times starts the shards of a higher COST first.
function(dori_tests)
  cmake_parse_arguments(T "" "NAME;LABEL;PREFIX;COST" "SOURCES;DEPS" ${ARGN})
  if(NOT T_COST)
    set(T_COST 0)
  endif()
  # Two binaries of one component tell their CTest entries apart by PREFIX.
  if(NOT T_PREFIX)
    set(T_PREFIX ${T_LABEL})
  endif()
  if(NOT DORI_TESTS OR NOT T_SOURCES)
    return()
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  set_target_properties(${T_NAME} PROPERTIES UNITY_BUILD_BATCH_SIZE ${DORI_TEST_BATCH_SIZE})
  # Tests reach the component's private headers and their own fixtures by
  # paths from these roots.
  target_include_directories(${T_NAME} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR}/tests)
  target_compile_options(${T_NAME} PRIVATE ${DORI_WARNINGS})
  target_link_libraries(${T_NAME} PRIVATE ${T_DEPS} dori_testsupport GTest::gmock GTest::gtest_main
    nlohmann_json::nlohmann_json)
  dori_precompile(${T_NAME} ${DORI_TEST_PCH_HEADERS})

  set(cpp_sources ${T_SOURCES})
  list(FILTER cpp_sources INCLUDE REGEX "_test\\.cpp$")
  list(LENGTH cpp_sources count)
  math(EXPR shards "(${count} + 7) / 8")
  if(shards LESS 1)
    set(shards 1)
  endif()
  math(EXPR last "${shards} - 1")
  foreach(i RANGE ${last})
    set(name "${T_PREFIX}")
    if(shards GREATER 1)
      set(name "${T_PREFIX}/${i}")
    endif()
    add_test(NAME ${name} COMMAND ${T_NAME})
    set_tests_properties(${name} PROPERTIES
      LABELS ${T_LABEL}
      COST ${T_COST}
      ENVIRONMENT "GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${i};GTEST_BRIEF=1"
      WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  endforeach()
endfunction()

# dori_live_tests(NAME <prefix> COMMAND <exe> SHARDS <n> SCREEN <WxHxD> [FILTER <tests>]
#                 [ALONE <tests>] ENVIRONMENT ...)
# Real-window tests (GoogleTest's FILTER, default all) as <n> shards
# (GoogleTest's own sharding), each under an X server of its own (xvfb-run -a
# finds a free display, and tries the next when two shards start at once), so
# CTest runs them beside the other tests. One real-window shard at a time: two
# of them (a launcher, its X server and the test each) on two loaded cores
# starve the windows' timers past what the tests allow. They are the longest
# chain of the run: their COST starts them first, and the other binaries'
# short shards fill the other core.
# The ALONE tests bound a span of wall time (a deadline kept, a close held
# no longer than a limit): beside another test on two cores they overrun it.
# They run first, in one process with the machine to themselves, before any
# other test has started (none has to end for them).
function(dori_live_tests)
  cmake_parse_arguments(L "" "NAME;SHARDS;SCREEN;LABEL;TIMEOUT;FILTER" "COMMAND;ALONE;ENVIRONMENT" ${ARGN})
  if(NOT L_FILTER)
    set(L_FILTER "*")
  endif()
  set(xvfb xvfb-run -a -s "-screen 0 ${L_SCREEN} -noreset")
  set(filter "${L_FILTER}")
  if(L_ALONE)
    string(JOIN ":" alone ${L_ALONE})
    set(filter "${L_FILTER}-${alone}")
    add_test(NAME ${L_NAME}/alone COMMAND ${xvfb} ${L_COMMAND} --gtest_filter=${alone})
    set_tests_properties(${L_NAME}/alone PROPERTIES LABELS ${L_LABEL} TIMEOUT ${L_TIMEOUT} COST 3000
      RUN_SERIAL TRUE ENVIRONMENT "${L_ENVIRONMENT}")
  endif()
  math(EXPR last "${L_SHARDS} - 1")
  foreach(i RANGE ${last})
    set(name "${L_NAME}/${i}")
    add_test(NAME ${name} COMMAND ${xvfb} ${L_COMMAND} --gtest_filter=${filter})
    set_tests_properties(${name} PROPERTIES LABELS ${L_LABEL} TIMEOUT ${L_TIMEOUT} COST 1000
      RESOURCE_LOCK x-window
      ENVIRONMENT "GTEST_TOTAL_SHARDS=${L_SHARDS};GTEST_SHARD_INDEX=${i};${L_ENVIRONMENT}")
  endforeach()
endfunction()

# dori_dsp_sources(<target> <file>...)
# Sample arithmetic that tests compare exactly: no fused multiply-add. The
# files are taken out of the target into an object library of their own with
# that option, compiled in unity batches like the rest, and archived with
# the target; the option stays with these files alone.
function(dori_dsp_sources target)
  set(files "")
  foreach(file IN LISTS ARGN)
    cmake_path(ABSOLUTE_PATH file BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} NORMALIZE OUTPUT_VARIABLE file)
    list(APPEND files ${file})
  endforeach()
  get_target_property(sources ${target} SOURCES)
  set(kept "")
  foreach(source IN LISTS sources)
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} NORMALIZE OUTPUT_VARIABLE full)
    if(NOT full IN_LIST files)
      list(APPEND kept ${source})
    endif()
  endforeach()
  set_property(TARGET ${target} PROPERTY SOURCES ${kept})
  set(exact ${target}_exact)
  if(TARGET ${exact})
    target_sources(${exact} PRIVATE ${files})
    return()
  endif()
  add_library(${exact} OBJECT ${files})
  target_compile_options(${exact} PRIVATE ${DORI_WARNINGS} -ffp-contract=off)
  # These are the hot loops of the tests (the 3-D raster, the effects, the
  # voice's samples). Unoptimised, every std::array subscript and vector
  # operator stays a sanitized call; at -O1 they are inlined and still
  # checked, and the sanitized tests spend far less time in them. The
  # exact arithmetic is the same: no contraction, no fast-math.
  if(DORI_SANITIZE)
    target_compile_options(${exact} PRIVATE -O1)
  endif()
  target_include_directories(${exact} PRIVATE $<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>)
  target_compile_definitions(${exact} PRIVATE $<TARGET_PROPERTY:${target},COMPILE_DEFINITIONS>)
  get_target_property(deps ${target} LINK_LIBRARIES)
  target_link_libraries(${exact} PRIVATE ${deps})
  target_link_libraries(${target} PRIVATE ${exact})
endfunction()
