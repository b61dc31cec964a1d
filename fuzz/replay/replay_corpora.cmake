# Replays every fuzz target's corpus with the replay program: all of them run,
# and each that fails is named with the input it failed on and the report that
# followed.
#
#   cmake -D PROGRAM=<fuzz_replay> -D CORPORA=<folder> -D TARGETS=<name>,<name>... -P replay_corpora.cmake
#
# The targets share one process; when one fails, a new process goes on with
# the targets after it.
string(REPLACE "," ";" targets "${TARGETS}")
list(LENGTH targets count)
set(remaining ${targets})
set(failed)
while(remaining)
  set(arguments)
  foreach(name IN LISTS remaining)
    list(APPEND arguments ${name} ${CORPORA}/${name})
  endforeach()
  execute_process(COMMAND ${PROGRAM} ${arguments}
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(result EQUAL 0)
    break()
  endif()
  # The program names each input with its target before it runs it: what
  # follows the last name is that input's failure.
  string(FIND "${output}" "replay: " last REVERSE)
  set(failure "${output}")
  if(last GREATER -1)
    string(SUBSTRING "${output}" ${last} -1 failure)
  endif()
  string(REGEX MATCH "^replay: ([a-z0-9_]+): " named "${failure}")
  list(FIND remaining "${CMAKE_MATCH_1}" at)
  if(NOT named OR at EQUAL -1)
    message(FATAL_ERROR "The replay failed before any input (${result}):\n${output}")
  endif()
  message("${CMAKE_MATCH_1} (${result}):\n${failure}")
  list(APPEND failed ${CMAKE_MATCH_1})
  math(EXPR next "${at} + 1")
  list(SUBLIST remaining ${next} -1 remaining)
endwhile()
if(failed)
  list(JOIN failed ", " names)
  message(FATAL_ERROR "Corpora whose replay failed: ${names}")
endif()
message("Replayed the corpora of ${count} fuzz targets")
