# Unity builds: a target's sources compile in batches of about 32 per translation
# unit, so the headers they share (and the precompiled header image, which GCC
# maps anew for every unit) are paid once per batch instead of once per file.
# So is the code of every inline function and template the batch uses (JSON,
# Qt's containers, coroutine frames), which each unit generates for itself:
# two batches of the app compiled as one took a quarter less CPU.
#
# A batch ends after a source whose path hashes to a boundary (one in 32), once
# it holds at least 16 sources, or at 48 sources. Cutting by count alone shifted
# every later batch when a source was added or removed, so one new file
# recompiled half of the app; cut by path, it changes its own batch and at most
# the next one.
#
#   varnek_unity_build(<target>)
#   varnek_unity_keep_out(<source>...)
#   varnek_unity_source_definitions(<source> <name>=<value>...)
#
# Keep out sources that define a file-local name (anonymous namespace, `static`,
# namespace-scope constant) which another source of the same target defines too;
# they compile on their own. One file of each clashing pair stays in the batch.
# A new clash is one more line in the list of its folder's CMakeLists.txt; the
# `unity_batches_clash_free` test also names clashes between files that do not
# share a batch yet (batches move as files are added).
#
# Definitions that hold for one source alone (such as a renamed entry point) do
# not keep it out: its batch defines them just before the source and undefines
# them after it; outside a batch they are the source's compile definitions.
#
# The batches are written here rather than by CMake's UNITY_BUILD, whose batch
# files name every source by its absolute path: the compiler cache would then
# never reuse a batch compiled in another clone. Ours include each source by its
# path relative to the batch file, which is the same in every clone.
option(VARNEK_UNITY "Compile the app library, the core and the test programs in unity batches" ON)
set(VARNEK_UNITY_BATCH_MIN 16)
set(VARNEK_UNITY_BATCH_MAX 48)
file(REMOVE_RECURSE ${CMAKE_BINARY_DIR}/unity_sources)

function(varnek_unity_build target)
  if(NOT VARNEK_UNITY)
    return()
  endif()
  # Types of an anonymous namespace used by a class of another file of the batch
  # are fine here; GCC warns only because they left their main file (clang has no
  # such warning, and no such flag).
  target_compile_options(${target} PRIVATE
    $<$<AND:$<COMPILE_LANGUAGE:CXX>,$<CXX_COMPILER_ID:GNU>>:-Wno-subobject-linkage>)
  set_property(GLOBAL APPEND PROPERTY VARNEK_UNITY_TARGETS ${target})
  # Batches are cut once the folder is read, so later keep-out lines count. A
  # deferred call reads its arguments when it runs, hence the target spelled out.
  cmake_language(EVAL CODE "cmake_language(DEFER CALL varnek_unity_write_batches ${target})")
endfunction()

# Sources are relative to the calling CMakeLists.txt.
function(varnek_unity_keep_out)
  set_source_files_properties(${ARGN} PROPERTIES VARNEK_UNITY_KEEP_OUT ON)
endfunction()

# Sources are relative to the calling CMakeLists.txt.
function(varnek_unity_source_definitions source)
  if(VARNEK_UNITY)
    set_source_files_properties(${source} PROPERTIES VARNEK_UNITY_DEFINITIONS "${ARGN}")
  else()
    set_source_files_properties(${source} PROPERTIES COMPILE_DEFINITIONS "${ARGN}")
  endif()
endfunction()

# The C++ sources of <target> that go into batches, in their listed order.
function(varnek_unity_batched_sources target out)
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  set(batched)
  foreach(source IN LISTS sources)
    get_filename_component(path ${source} ABSOLUTE BASE_DIR ${source_dir})
    if(NOT path MATCHES "\\.(cpp|cc|cxx)$")
      continue()
    endif()
    # Generated sources live in the build folder, which differs between clones;
    # sources with flags of their own cannot share a unit.
    set(own_flags)
    foreach(property VARNEK_UNITY_KEEP_OUT GENERATED HEADER_FILE_ONLY COMPILE_DEFINITIONS
                     COMPILE_OPTIONS COMPILE_FLAGS INCLUDE_DIRECTORIES)
      get_source_file_property(value ${source} TARGET_DIRECTORY ${target} ${property})
      if(value)
        set(own_flags ON)
      endif()
    endforeach()
    get_source_file_property(own_definitions ${source} TARGET_DIRECTORY ${target}
      VARNEK_UNITY_DEFINITIONS)
    if(NOT own_flags)
      list(APPEND batched ${path})
    elseif(own_definitions)
      # Compiled on its own, it takes its definitions as compile definitions.
      set_property(SOURCE ${source} TARGET_DIRECTORY ${target} APPEND PROPERTY
        COMPILE_DEFINITIONS ${own_definitions})
    endif()
  endforeach()
  set(${out} ${batched} PARENT_SCOPE)
endfunction()

function(varnek_unity_write_batches target)
  varnek_unity_batched_sources(${target} sources)
  set(batch_dir ${CMAKE_CURRENT_BINARY_DIR}/${target}_unity)
  get_target_property(source_dir ${target} SOURCE_DIR)
  set(batch_files)
  set(content)
  set(count 0)
  list(LENGTH sources remaining)
  foreach(source IN LISTS sources)
    if(count EQUAL 0)
      # Named after its first source rather than numbered, so a batch that
      # splits leaves the names (and objects) of the batches after it alone.
      file(RELATIVE_PATH first ${source_dir} ${source})
      string(REGEX REPLACE "\\.[^.]*$" "" first ${first})
      string(REGEX REPLACE "[/.]" "_" batch_name ${first})
    endif()
    file(RELATIVE_PATH relative ${batch_dir} ${source})
    get_source_file_property(definitions ${source} TARGET_DIRECTORY ${target}
      VARNEK_UNITY_DEFINITIONS)
    if(definitions)
      foreach(definition IN LISTS definitions)
        string(REGEX REPLACE "=(.*)" " \\1" definition "${definition}")
        string(APPEND content "#define ${definition}\n")
      endforeach()
      string(APPEND content "#include \"${relative}\"\n")
      foreach(definition IN LISTS definitions)
        string(REGEX REPLACE "=.*" "" name "${definition}")
        string(APPEND content "#undef ${name}\n")
      endforeach()
    else()
      string(APPEND content "#include \"${relative}\"\n")
    endif()
    math(EXPR count "${count} + 1")
    math(EXPR remaining "${remaining} - 1")
    # The path from the source root, so every clone cuts its batches alike.
    file(RELATIVE_PATH from_root ${PROJECT_SOURCE_DIR} ${source})
    string(MD5 hash "${from_root}")
    if((hash MATCHES "0[0-7]$" AND count GREATER_EQUAL VARNEK_UNITY_BATCH_MIN)
       OR count EQUAL VARNEK_UNITY_BATCH_MAX OR remaining EQUAL 0)
      set(batch ${batch_dir}/${batch_name}.cpp)
      if(batch IN_LIST batch_files)
        message(FATAL_ERROR "Two unity batches of ${target} would be named ${batch_name}")
      endif()
      # Rewritten only when its list changes, so a new configure rebuilds nothing.
      file(CONFIGURE OUTPUT ${batch} CONTENT "// Generated by varnek_unity_build.\n${content}")
      list(APPEND batch_files ${batch})
      set(content)
      set(count 0)
    endif()
  endforeach()
  # What the clash check reads (see varnek_add_unity_clash_test).
  list(JOIN sources "\n" listed)
  file(WRITE ${CMAKE_BINARY_DIR}/unity_sources/${target}.txt "${target}\n${listed}\n")
  if(sources)
    set_source_files_properties(${sources} TARGET_DIRECTORY ${target} PROPERTIES HEADER_FILE_ONLY ON)
    target_sources(${target} PRIVATE ${batch_files})
  endif()
endfunction()

# Registers the clash check over every unity target; call once, after them all.
function(varnek_add_unity_clash_test)
  get_property(targets GLOBAL PROPERTY VARNEK_UNITY_TARGETS)
  if(NOT targets)
    return()
  endif()
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  find_program(VARNEK_CTAGS NAMES ctags-universal ctags REQUIRED)
  file(GLOB lists ${CMAKE_BINARY_DIR}/unity_sources/*.txt)
  add_test(NAME unity_batches_clash_free
    COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/cmake/unity_clashes.py ${VARNEK_CTAGS} ${lists}
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
endfunction()
