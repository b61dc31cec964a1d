# One ctest entry per test program (or per shard of a slow one): the sanitizer
# runtime, Qt and the fixtures load once per process instead of once per case.
# --gtest_brief keeps the output of a failing entry down to the failing cases.
#
# Cases that must start from a process with nothing loaded (they check what
# happens before a process-wide table or library exists) are listed under
# FRESH_PROCESS: each gets an entry of its own and leaves the main run.
#
#   varnek_add_gtest(<target> [SHARDS n] [ENVIRONMENT var=value...]
#                    [FRESH_PROCESS Suite.Case...])
function(varnek_add_gtest target)
  cmake_parse_arguments(ARG "" "SHARDS" "ENVIRONMENT;FRESH_PROCESS" ${ARGN})
  if(VARNEK_UNITY_TESTS)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 16)
    # Fixtures in anonymous namespaces are fine in a test program; in a unity
    # source they no longer sit in the main file, which GCC would warn about.
    target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-Wno-subobject-linkage>)
  endif()
  if(NOT ARG_SHARDS)
    set(ARG_SHARDS 1)
  endif()
  set(filter)
  if(ARG_FRESH_PROCESS)
    list(JOIN ARG_FRESH_PROCESS ":" fresh)
    set(filter --gtest_filter=-${fresh})
    foreach(test_case IN LISTS ARG_FRESH_PROCESS)
      add_test(NAME ${target}.${test_case}
        COMMAND ${target} --gtest_brief=1 --gtest_filter=${test_case})
      if(ARG_ENVIRONMENT)
        set_tests_properties(${target}.${test_case} PROPERTIES ENVIRONMENT "${ARG_ENVIRONMENT}")
      endif()
    endforeach()
  endif()
  math(EXPR last "${ARG_SHARDS} - 1")
  foreach(index RANGE ${last})
    set(name ${target})
    set(environment ${ARG_ENVIRONMENT})
    if(ARG_SHARDS GREATER 1)
      set(name ${target}_${index})
      list(APPEND environment GTEST_TOTAL_SHARDS=${ARG_SHARDS} GTEST_SHARD_INDEX=${index})
    endif()
    add_test(NAME ${name} COMMAND ${target} --gtest_brief=1 ${filter})
    if(environment)
      set_tests_properties(${name} PROPERTIES ENVIRONMENT "${environment}")
    endif()
  endforeach()
endfunction()
