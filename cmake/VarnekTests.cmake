# One ctest entry per test program (or per shard of a slow one): the sanitizer
# runtime, Qt and the fixtures load once per process instead of once per case.
# --gtest_brief keeps the output of a failing entry down to the failing cases.
#
#   varnek_add_gtest(<target> [SHARDS n] [ENVIRONMENT var=value...])

# The session bus a test process finds: an address that refuses at once. With none set and
# no bus in the runtime folder, libdbus autolaunches one: it forks the process, which already
# runs threads, and the child reads /proc before exec. The sanitizer's allocator takes no lock
# across fork, so a child forked while another thread allocated waits forever on that lock,
# and the parent with it, in its first session-bus call (a tray icon, a screen wake lock).
# Tests that need a bus start their own (PrivateBus) and name it in the process.
set(VARNEK_TEST_SESSION_BUS "DBUS_SESSION_BUS_ADDRESS=unix:path=/dev/null/no-session-bus")

function(varnek_add_gtest target)
  cmake_parse_arguments(ARG "" "SHARDS" "ENVIRONMENT" ${ARGN})
  varnek_unity_build(${target})
  varnek_test_code(${target})
  # The moc's collection unit of a test program is empty (tests include their own
  # .moc files), yet it would map the shared header image, which costs seconds.
  get_target_property(binary_dir ${target} BINARY_DIR)
  set_source_files_properties(${binary_dir}/${target}_autogen/mocs_compilation.cpp
    TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
  if(NOT ARG_SHARDS)
    set(ARG_SHARDS 1)
  endif()
  math(EXPR last "${ARG_SHARDS} - 1")
  foreach(index RANGE ${last})
    set(name ${target})
    set(environment ${ARG_ENVIRONMENT} ${VARNEK_TEST_SESSION_BUS}
      LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/cmake/lsan_suppressions.txt)
    if(ARG_SHARDS GREATER 1)
      set(name ${target}_${index})
      list(APPEND environment GTEST_TOTAL_SHARDS=${ARG_SHARDS} GTEST_SHARD_INDEX=${index})
    endif()
    add_test(NAME ${name} COMMAND ${target} --gtest_brief=1)
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${environment}")
  endforeach()
endfunction()

# The tests' own code (cases, fixtures, fakes, test servers) compiles without
# optimisation: code generation is most of a test unit's compile time, while
# what the tests exercise (core, app, tools) keeps the build type's -O1. The
# sanitizers instrument both alike.
function(varnek_test_code target)
  target_compile_options(${target} PRIVATE $<$<CONFIG:Debug>:-O0>)
endfunction()
