# The warnings every build of our own code uses, the main build and the libFuzzer sub-builds alike;
# errors unless GAME_WERROR is turned off (a newer compiler's new warnings should not block a build).
set(GAME_WARNING_FLAGS -Wall -Wextra -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual -Wpedantic)
# GCC's flow analysis under the sanitizers' instrumentation reports uninitialised reads that cannot
# happen, in std::optional and std::regex among others; the plain build keeps the warning.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_FLAGS MATCHES "-fsanitize")
  list(APPEND GAME_WARNING_FLAGS -Wno-maybe-uninitialized)
endif()
if(NOT DEFINED GAME_WERROR OR GAME_WERROR)
  list(APPEND GAME_WARNING_FLAGS -Werror)
endif()

# lld links the test executables about three times faster than the default linker, and a build
# links a few hundred of them.
find_program(GAME_LLD NAMES ld.lld)
if(GAME_LLD)
  add_link_options(-fuse-ld=lld)
endif()

# Libraries compile as unity builds: a batch of a folder's files is one translation unit, so the
# headers they share (ours, the standard library's, GTK's) are parsed once a batch instead of once a
# file, about a quarter of the compile time. Names at file scope (anonymous namespaces included)
# are therefore shared by the files of a batch and must differ between the files of a folder.
option(GAME_UNITY_BUILD "Compile each library's files in batches" ON)
function(game_unity_library name)
  if(GAME_UNITY_BUILD)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    foreach(_file IN LISTS ARGN)
      get_filename_component(_file "${_file}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
      set_source_files_properties("${_file}" PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endforeach()
    # A batch includes its files, so GCC takes every type of theirs for a header's.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
    endif()
  endif()
endfunction()

# game_add_library(<name> [DEPS <targets...>] [PUBLIC_DEPS <targets...>] [APART <files...>])
# One static library per folder, built from the folder's .cpp files. A folder with no sources yet
# becomes an interface library so that dependants can already name it. APART names files that
# compile on their own, outside the unity batches: they use file-local names that a neighbour
# uses too.
function(game_add_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;PUBLIC_DEPS;APART" ${ARGN})
  file(GLOB _sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.c")
  if(_sources)
    add_library(${name} STATIC ${_sources})
    game_unity_library(${name} ${ARG_APART})
    target_include_directories(${name} PUBLIC "${GAME_SOURCE_ROOT}/src")
    target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_DEPS} PRIVATE ${ARG_DEPS})
    if(TARGET game_pch_lib)
      target_precompile_headers(${name} REUSE_FROM game_pch_lib)
    endif()
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE "${GAME_SOURCE_ROOT}/src")
    target_link_libraries(${name} INTERFACE ${ARG_PUBLIC_DEPS} ${ARG_DEPS})
  endif()
endfunction()

# Test sources compile at -O0 whatever the level of the code they test (the libraries keep the
# build's own): a test file's optimising passes cost a sixth of its compile time at -O1 and half
# again at -O2, and buy nothing where the code runs once; the work a test drives runs in the
# libraries.
set(GAME_TEST_COMPILE_OPTIONS)
if(CMAKE_CXX_FLAGS MATCHES "-fsanitize" OR CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo)$")
  set(GAME_TEST_COMPILE_OPTIONS -O0)
endif()

# game_add_test(<name> SOURCES <files...> [LIBS <targets...>] [LABELS <labels...>] [DISPLAY] [KEYRING] [TIMEOUT s]
#               [APART])
# One GoogleTest file (or a few) registered with CTest as one test. Labels: "unit" (no display, no
# services), "keyring" (runs in a private session bus with an unlocked keyring), "display" (runs
# on a private Xvfb of its own), "net" and "dispatch" (run under ThreadSanitizer too), "once" (every
# money or claim action goes out once and is told once); the whole list is in docs/areas/tests.md.
# The tests of a folder that share their labels and flags compile into one executable, a unity
# build, at the folder's end: a fixture's templates are then instantiated and code-generated once
# for the group instead of once a file, about half the compile time. Each test still runs as its
# own process over only its own files' tests (--test-file, tests/support/test_file_main.cpp). A
# group of one keeps the test's own executable and command. APART keeps a test out of the groups,
# with its executable named after it at once: for tests whose target or test the folder changes
# afterwards (extra sources, dependencies, environment).
function(game_add_test name)
  cmake_parse_arguments(ARG "DISPLAY;KEYRING;APART" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  set(_flags)
  if(ARG_DISPLAY)
    list(APPEND _flags DISPLAY)
  endif()
  if(ARG_KEYRING)
    list(APPEND _flags KEYRING)
  endif()
  set(_sources)
  foreach(_file IN LISTS ARG_SOURCES)
    get_filename_component(_file "${_file}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    list(APPEND _sources "${_file}")
  endforeach()
  if(ARG_APART)
    _game_test_executable(${name} "${_sources}" "${ARG_LIBS}" GTest::gtest_main)
    _game_test_register(${name} ${name} "" "${ARG_LABELS}" "${_flags}" ${ARG_TIMEOUT})
    return()
  endif()
  set(_labels ${ARG_LABELS})
  list(SORT _labels)
  string(REPLACE ";" "_" _key "${_labels};${_flags}")
  string(TOLOWER "${_key}" _key)
  get_directory_property(_groups GAME_TEST_GROUPS)
  if(NOT _key IN_LIST _groups)
    set_property(DIRECTORY APPEND PROPERTY GAME_TEST_GROUPS "${_key}")
    set_property(DIRECTORY PROPERTY GAME_TEST_GROUP_${_key}_LABELS "${ARG_LABELS}")
    set_property(DIRECTORY PROPERTY GAME_TEST_GROUP_${_key}_FLAGS "${_flags}")
  endif()
  set_property(DIRECTORY APPEND PROPERTY GAME_TEST_GROUP_${_key}_TESTS ${name})
  get_directory_property(_libs GAME_TEST_GROUP_${_key}_LIBS)
  foreach(_lib IN LISTS ARG_LIBS)
    if(NOT _lib IN_LIST _libs)
      list(APPEND _libs ${_lib})
    endif()
  endforeach()
  set_property(DIRECTORY PROPERTY GAME_TEST_GROUP_${_key}_LIBS "${_libs}")
  set_property(DIRECTORY PROPERTY GAME_TEST_${name}_SOURCES "${_sources}")
  set_property(DIRECTORY PROPERTY GAME_TEST_${name}_TIMEOUT ${ARG_TIMEOUT})
  get_directory_property(_deferred GAME_TEST_GROUPS_DEFERRED)
  if(NOT _deferred)
    set_property(DIRECTORY PROPERTY GAME_TEST_GROUPS_DEFERRED ON)
    cmake_language(DEFER DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}" CALL _game_add_test_groups)
  endif()
endfunction()

# Files a unity batch of a test group holds: small enough that a folder's group still compiles on
# several cores, large enough that the shared fixtures are compiled once for several files.
set(GAME_TEST_UNITY_BATCH_SIZE 4 CACHE STRING "Test files a unity batch of a test group holds (0: all)")

function(_game_test_executable target sources libs main)
  add_executable(${target} ${sources})
  target_link_libraries(${target} PRIVATE ${libs} game_test_support GTest::gtest GTest::gmock ${main})
  target_include_directories(${target} PRIVATE "${GAME_SOURCE_ROOT}/tests")
  target_compile_options(${target} PRIVATE ${GAME_TEST_COMPILE_OPTIONS})
  if(TARGET game_pch_test)
    target_precompile_headers(${target} REUSE_FROM game_pch_test)
  endif()
endfunction()

# A test's TIMEOUT is what it needs on a quiet machine, with room; CTest gets this many times it. The
# limit is only the last watchdog, for a test that hangs where its own watchdogs do not look: it must
# never fail a test that a loaded machine (every core busy with builds) merely slows down, which
# takes many times the quiet time (a display test's cases took ten times theirs at a load average of
# 40 on 8 cores).
set(GAME_TEST_TIMEOUT_SCALE 8 CACHE STRING "CTest's limit of a test as a multiple of its TIMEOUT")

# game_test_timeout(<out> <seconds>): the CTest limit of a test whose TIMEOUT is <seconds>.
function(game_test_timeout out seconds)
  math(EXPR _limit "${seconds} * ${GAME_TEST_TIMEOUT_SCALE}")
  set(${out} ${_limit} PARENT_SCOPE)
endfunction()

function(_game_test_register name target args labels flags timeout)
  set(_cmd $<TARGET_FILE:${target}> ${args})
  if("KEYRING" IN_LIST flags)
    list(PREPEND _cmd "${GAME_SOURCE_ROOT}/tests/support/with-keyring")
  endif()
  if("DISPLAY" IN_LIST flags)
    list(PREPEND _cmd "${GAME_SOURCE_ROOT}/tests/support/with-display")
  endif()
  add_test(NAME ${name} COMMAND ${_cmd})
  game_test_timeout(_limit ${timeout})
  set_tests_properties(${name} PROPERTIES LABELS "${labels}" TIMEOUT ${_limit}
    ENVIRONMENT "GAME_RESOURCES_DIR=${GAME_RESOURCES_DIR};GAME_SOURCE_ROOT=${GAME_SOURCE_ROOT}")
  # Any other test sees no display and no session bus, as on a machine without a desktop: on one,
  # GLib would reach the desktop's bus (or start one on its display) and the secure store its keyring.
  if(NOT "DISPLAY" IN_LIST flags)
    set_tests_properties(${name} PROPERTIES ENVIRONMENT_MODIFICATION
      "DISPLAY=unset:;WAYLAND_DISPLAY=unset:;DBUS_SESSION_BUS_ADDRESS=unset:;XDG_RUNTIME_DIR=unset:")
  endif()
endfunction()

# At a folder's end: one executable per group of its tests (see game_add_test).
function(_game_add_test_groups)
  file(RELATIVE_PATH _dir "${GAME_SOURCE_ROOT}/tests" "${CMAKE_CURRENT_SOURCE_DIR}")
  string(REPLACE "/" "_" _dir "${_dir}")
  get_directory_property(_groups GAME_TEST_GROUPS)
  foreach(_key IN LISTS _groups)
    get_directory_property(_tests GAME_TEST_GROUP_${_key}_TESTS)
    get_directory_property(_labels GAME_TEST_GROUP_${_key}_LABELS)
    get_directory_property(_flags GAME_TEST_GROUP_${_key}_FLAGS)
    get_directory_property(_libs GAME_TEST_GROUP_${_key}_LIBS)
    list(LENGTH _tests _count)
    if(_count EQUAL 1)
      get_directory_property(_sources GAME_TEST_${_tests}_SOURCES)
      get_directory_property(_timeout GAME_TEST_${_tests}_TIMEOUT)
      _game_test_executable(${_tests} "${_sources}" "${_libs}" GTest::gtest_main)
      _game_test_register(${_tests} ${_tests} "" "${_labels}" "${_flags}" ${_timeout})
      continue()
    endif()
    set(_name ${_labels} ${_flags})
    string(TOLOWER "${_name}" _name)
    list(REMOVE_DUPLICATES _name)
    string(REPLACE ";" "_" _name "${_name}")
    set(_target ${_dir}_${_name}_tests)
    set(_all)
    foreach(_test IN LISTS _tests)
      get_directory_property(_sources GAME_TEST_${_test}_SOURCES)
      list(APPEND _all ${_sources})
    endforeach()
    _game_test_executable(${_target} "${_all}" "${_libs}" game_test_file_main)
    set_target_properties(${_target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${GAME_TEST_UNITY_BATCH_SIZE})
    # A batch includes its files, so GCC takes every type of theirs for a header's.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${_target} PRIVATE -Wno-subobject-linkage)
    endif()
    foreach(_test IN LISTS _tests)
      get_directory_property(_sources GAME_TEST_${_test}_SOURCES)
      get_directory_property(_timeout GAME_TEST_${_test}_TIMEOUT)
      set(_args)
      foreach(_file IN LISTS _sources)
        file(RELATIVE_PATH _file "${CMAKE_CURRENT_SOURCE_DIR}" "${_file}")
        list(APPEND _args "--test-file=${_file}")
      endforeach()
      _game_test_register(${_test} ${_target} "${_args}" "${_labels}" "${_flags}" ${_timeout})
    endforeach()
  endforeach()
endfunction()

# game_add_bench(<name> SOURCES <files...> [LIBS <targets...>])
function(game_add_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark benchmark::benchmark_main)
  target_include_directories(${name} PRIVATE "${GAME_SOURCE_ROOT}/bench" "${GAME_SOURCE_ROOT}/tests")
endfunction()

# game_add_tests_per_file(<prefix> [LIBS ...] [LABELS ...] [EXCEPT files...] [DISPLAY] [KEYRING])
# Every *_test.cpp in the current folder becomes its own test <prefix>_<stem>, so one broken or
# slow file never holds up the others (they compile together, see game_add_test). EXCEPT leaves
# out files the folder registers by itself (other labels).
function(game_add_tests_per_file prefix)
  cmake_parse_arguments(ARG "DISPLAY;KEYRING" "TIMEOUT" "LIBS;LABELS;EXCEPT" ${ARGN})
  file(GLOB _tests CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp")
  foreach(_skip IN LISTS ARG_EXCEPT)
    list(REMOVE_ITEM _tests "${CMAKE_CURRENT_SOURCE_DIR}/${_skip}")
  endforeach()
  set(_flags)
  if(ARG_DISPLAY)
    list(APPEND _flags DISPLAY)
  endif()
  if(ARG_KEYRING)
    list(APPEND _flags KEYRING)
  endif()
  if(ARG_TIMEOUT)
    list(APPEND _flags TIMEOUT ${ARG_TIMEOUT})
  endif()
  foreach(_file IN LISTS _tests)
    get_filename_component(_stem "${_file}" NAME_WE)
    game_add_test(${prefix}_${_stem} SOURCES "${_file}" LIBS ${ARG_LIBS} LABELS ${ARG_LABELS} ${_flags})
  endforeach()
endfunction()

# game_path_constants(<target> <name> <path> [<name> <path> ...])
# Paths a target's code needs (generator expressions allowed), as `extern const char <name>[]` in a
# small generated file of the target's own: a path in a compile definition would change the whole
# file's compile command in every checkout at another path, and the compiler cache would miss it.
function(game_path_constants target)
  set(_args ${ARGN})
  set(_body "// Written by the build: the paths that differ between checkouts.\n")
  list(LENGTH _args _count)
  math(EXPR _last "${_count} - 1")
  foreach(_i RANGE 0 ${_last} 2)
    math(EXPR _v "${_i} + 1")
    list(GET _args ${_i} _name)
    list(GET _args ${_v} _value)
    string(APPEND _body "extern const char ${_name}[];\nconst char ${_name}[] = \"${_value}\";\n")
  endforeach()
  set(_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_paths.cpp")
  file(GENERATE OUTPUT "${_file}" CONTENT "${_body}")
  target_sources(${target} PRIVATE "${_file}")
endfunction()

# game_fuzzer_executable(<name> SOURCES <files...> [LIBS <targets...>])
# Inside the fuzzers' clang project (cmake/libfuzzer): the libFuzzer executable of a fuzz folder's
# harness, linked with the product's instrumented libraries it drives.
function(game_fuzzer_executable name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE "${GAME_SOURCE_ROOT}/src" "${GAME_SOURCE_ROOT}/tests")
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
endfunction()

# game_add_libfuzzer(<test> <fuzzer> <corpus> [<test> <fuzzer> <corpus> ...])
# libFuzzer targets of the current fuzz folder: each executable <fuzzer> is built by the one clang
# sub-build of all fuzz folders (game_add_libfuzzer_build), and a short fuzz run of each over its
# committed <corpus> (new inputs go to a work folder) becomes the test <test>. libFuzzer needs clang
# and its runtime (Debian: clang-14, libclang-rt-14-dev), probed once; only the optimised build runs
# it, sanitizer builds replay the corpus through their plain tests.
function(game_add_libfuzzer)
  find_program(GAME_CLANGXX NAMES clang++ clang++-14)
  find_program(GAME_CLANGC NAMES clang clang-14)
  if(GAME_CLANGXX AND NOT DEFINED GAME_LIBFUZZER_WORKS)
    set(_probe "${CMAKE_BINARY_DIR}/libfuzzer_probe.cpp")
    file(WRITE "${_probe}" "#include <cstddef>\n#include <cstdint>\nextern \"C\" int LLVMFuzzerTestOneInput(const std::uint8_t*, std::size_t) { return 0; }\n")
    execute_process(COMMAND "${GAME_CLANGXX}" -fsanitize=fuzzer,address "${_probe}" -o "${CMAKE_BINARY_DIR}/libfuzzer_probe"
      RESULT_VARIABLE _probe_result OUTPUT_QUIET ERROR_QUIET)
    if(_probe_result EQUAL 0)
      set(GAME_LIBFUZZER_WORKS ON CACHE INTERNAL "clang links libFuzzer")
    else()
      set(GAME_LIBFUZZER_WORKS OFF CACHE INTERNAL "clang links libFuzzer")
    endif()
  endif()
  if(NOT GAME_CLANGXX OR NOT GAME_CLANGC OR NOT GAME_LIBFUZZER_WORKS)
    message(STATUS "libFuzzer not available: ${ARGV1} is not built (its corpus still runs)")
    return()
  endif()
  if(CMAKE_CXX_FLAGS MATCHES "-fsanitize")
    return()
  endif()
  file(RELATIVE_PATH _dir "${GAME_SOURCE_ROOT}" "${CMAKE_CURRENT_SOURCE_DIR}")
  set_property(GLOBAL APPEND PROPERTY GAME_FUZZ_DIRS "${_dir}")
  set(_fuzz_bin "${CMAKE_BINARY_DIR}/libfuzzer")
  set(_targets ${ARGN})
  list(LENGTH _targets _count)
  math(EXPR _last "${_count} - 1")
  foreach(_i RANGE 0 ${_last} 3)
    math(EXPR _f "${_i} + 1")
    math(EXPR _c "${_i} + 2")
    list(GET _targets ${_i} _test)
    list(GET _targets ${_f} _fuzzer)
    list(GET _targets ${_c} _corpus)
    set_property(GLOBAL APPEND PROPERTY GAME_FUZZERS "${_fuzzer}")
    file(MAKE_DIRECTORY "${_fuzz_bin}/work/${_fuzzer}")
    add_test(NAME ${_test}
      COMMAND "${_fuzz_bin}/bin/${_fuzzer}" -runs=20000 -max_total_time=15 -seed=1 -max_len=4096 "${_fuzz_bin}/work/${_fuzzer}" "${_corpus}")
    set_tests_properties(${_test} PROPERTIES LABELS unit TIMEOUT 300)
  endforeach()
endfunction()

# game_add_libfuzzer_build(): after every fuzz folder, the one clang sub-build of all their fuzzers.
function(game_add_libfuzzer_build)
  get_property(_dirs GLOBAL PROPERTY GAME_FUZZ_DIRS)
  get_property(_fuzzers GLOBAL PROPERTY GAME_FUZZERS)
  if(NOT _fuzzers)
    return()
  endif()
  set(_fuzz_bin "${CMAKE_BINARY_DIR}/libfuzzer")
  set(_byproducts)
  foreach(_fuzzer IN LISTS _fuzzers)
    list(APPEND _byproducts "${_fuzz_bin}/bin/${_fuzzer}")
  endforeach()
  string(REPLACE ";" "|" _dir_list "${_dirs}")
  set(_launcher)
  if(CCACHE_PROGRAM)
    set(_launcher -DCMAKE_CXX_COMPILER_LAUNCHER=${CCACHE_PROGRAM} -DCMAKE_C_COMPILER_LAUNCHER=${CCACHE_PROGRAM})
  endif()
  include(ExternalProject)
  ExternalProject_Add(game_libfuzzers
    SOURCE_DIR "${GAME_SOURCE_ROOT}/cmake/libfuzzer"
    BINARY_DIR "${_fuzz_bin}"
    LIST_SEPARATOR |
    CMAKE_ARGS -DCMAKE_CXX_COMPILER=${GAME_CLANGXX} -DCMAKE_C_COMPILER=${GAME_CLANGC}
               -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGAME_SOURCE_ROOT=${GAME_SOURCE_ROOT}
               ${_launcher}
               -DGAME_WERROR=${GAME_WERROR} -DGAME_FUZZ_DIRS=${_dir_list}
    BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --target ${_fuzzers}
    BUILD_ALWAYS ON
    INSTALL_COMMAND ""
    BUILD_BYPRODUCTS ${_byproducts})
endfunction()
