# Precompiled headers: the standard library and JSON headers that every file of ours parses (and
# GoogleTest in the tests) take about a third of a file's compile time. Two headers are compiled
# once per build and reused by every target: one for the libraries (position-independent code) and
# one for the test executables (position-independent executables), since GCC accepts a precompiled
# header only under the settings it was made with. Only our own headers' users change when our
# headers change. GCC builds and the fuzzers' clang sub-build use them.
option(GAME_PCH "Precompile the standard, JSON and test-framework headers" ON)
if(NOT GAME_PCH OR NOT CMAKE_CXX_COMPILER_ID MATCHES "^(GNU|Clang)$")
  return()
endif()
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  # Without it clang stamps the header's build time into it and ccache never reuses its users.
  add_compile_options(-Xclang -fno-pch-timestamp)
endif()

# Several libraries (GLib, GTK, libsecret) compile with -pthread, which defines _REENTRANT, and a
# precompiled header is refused under another set of macros: every file compiles with it.
add_compile_options(-pthread)

# GCC 12 reports out-of-bounds copies and overflows inside std::string that cannot happen (its
# known false positives on short-string concatenation at -O2), and through a precompiled header
# it reports them in files it otherwise passes; the sanitizer builds check such copies at run time.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  add_compile_options(-Wno-array-bounds -Wno-stringop-overflow)
endif()

# ccache caches files that use a precompiled header only when told to ignore its time stamps.
if(CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache")
  set(_sloppiness "CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime")
  set(CMAKE_C_COMPILER_LAUNCHER "${CMAKE_COMMAND};-E;env;${_sloppiness};${CMAKE_C_COMPILER_LAUNCHER}")
  set(CMAKE_CXX_COMPILER_LAUNCHER "${CMAKE_COMMAND};-E;env;${_sloppiness};${CMAKE_CXX_COMPILER_LAUNCHER}")
endif()

set(GAME_PCH_HEADERS
  <algorithm> <array> <atomic> <chrono> <cmath> <cstddef> <cstdint> <deque> <functional> <map>
  <memory> <mutex> <optional> <set> <sstream> <string> <string_view> <unordered_map>
  <unordered_set> <utility> <variant> <vector> <nlohmann/json.hpp>)

set(_stub "${CMAKE_BINARY_DIR}/game_pch_stub.cpp")
if(NOT EXISTS "${_stub}")
  file(WRITE "${_stub}" "// The precompiled headers' own translation unit.\nint main() { return 0; }\n")
endif()

add_library(game_pch_lib STATIC "${_stub}")
target_link_libraries(game_pch_lib PRIVATE nlohmann_json::nlohmann_json)
target_precompile_headers(game_pch_lib PRIVATE ${GAME_PCH_HEADERS})

if(GAME_BUILD_TESTS)
  add_executable(game_pch_test "${_stub}")
  target_link_libraries(game_pch_test PRIVATE nlohmann_json::nlohmann_json GTest::gtest GTest::gmock)
  target_compile_options(game_pch_test PRIVATE ${GAME_TEST_COMPILE_OPTIONS})
  target_precompile_headers(game_pch_test PRIVATE ${GAME_PCH_HEADERS} <gtest/gtest.h> <gmock/gmock.h>)
endif()
