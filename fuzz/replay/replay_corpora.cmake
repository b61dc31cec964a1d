# Replays every fuzz target's corpus with its replay program: all of them run,
# and each that fails is named with the input it failed on and the report that
# followed.
#
#   cmake -D PROGRAMS=<folder> -D CORPORA=<folder> -D TARGETS=<name>,<name>... -P replay_corpora.cmake
string(REPLACE "," ";" targets "${TARGETS}")
set(failed)
foreach(name IN LISTS targets)
  execute_process(COMMAND ${PROGRAMS}/fuzz_replay_${name} ${CORPORA}/${name}
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    # The program names each input before it runs it: what follows the last
    # name is that input's failure.
    string(FIND "${output}" "replay: " last REVERSE)
    set(failure "${output}")
    if(last GREATER -1)
      string(SUBSTRING "${output}" ${last} -1 failure)
    endif()
    message("fuzz_replay_${name} (${result}):\n${failure}")
    list(APPEND failed ${name})
  endif()
endforeach()
if(failed)
  list(JOIN failed ", " names)
  message(FATAL_ERROR "Corpora whose replay failed: ${names}")
endif()
list(LENGTH targets count)
message("Replayed the corpora of ${count} fuzz targets")
