# Checks the include direction of the sources: platform -> bridge -> components -> server ->
# controls -> forms -> app. A folder of src/ includes itself and the folders to its left only
# (forms may include controls, never the other way), and tools/ includes platform only. Inside
# platform the same holds for its folders: rtl, rtti and streaming are one unit, then sys, http,
# vcl.
#
#   cmake -DSOURCE_DIR=<tree holding src/ and tools/> -P CheckIncludeDirection.cmake
#
# Prints one line per include that goes the wrong way, naming the file and the include, and
# fails when there is any.
cmake_minimum_required(VERSION 3.20)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "CheckIncludeDirection: SOURCE_DIR is not set")
endif()
get_filename_component(root "${SOURCE_DIR}" ABSOLUTE)

# The folders in include order; folders joined by "|" are one unit and include each other.
set(order "platform/rtl|platform/rtti|platform/streaming" platform/sys platform/http platform/vcl bridge
          components server controls forms app)
set(tops platform bridge components server controls forms app)

# The folder a path below root lies in: "tools", a folder of src/ (of src/platform/ for the
# platform), or "" for anything else.
function(folder_of path out)
  file(RELATIVE_PATH rel "${root}" "${path}")
  set(folder "")
  if(rel MATCHES "^src/(platform/[^/]+)/")
    set(folder "${CMAKE_MATCH_1}")
  elseif(rel MATCHES "^src/([^/]+)/")
    set(folder "${CMAKE_MATCH_1}")
  elseif(rel MATCHES "^tools/")
    set(folder "tools")
  endif()
  set(${out} "${folder}" PARENT_SCOPE)
endfunction()

# The place of a folder in the order, -1 when it has none.
function(rank_of folder out)
  set(rank -1)
  set(index 0)
  foreach(unit IN LISTS order)
    string(REPLACE "|" ";" members "${unit}")
    if(folder IN_LIST members)
      set(rank ${index})
    endif()
    math(EXPR index "${index} + 1")
  endforeach()
  set(${out} ${rank} PARENT_SCOPE)
endfunction()

function(allowed from to out)
  set(ok FALSE)
  if(from STREQUAL "tools")
    if(to MATCHES "^platform/")
      set(ok TRUE)
    endif()
  else()
    rank_of("${from}" rank_from)
    rank_of("${to}" rank_to)
    if(rank_to GREATER -1 AND rank_to LESS_EQUAL rank_from)
      set(ok TRUE)
    endif()
  endif()
  set(${out} ${ok} PARENT_SCOPE)
endfunction()

set(patterns)
foreach(top src tools)
  foreach(ext h hpp cpp cc inc)
    list(APPEND patterns "${root}/${top}/*.${ext}")
  endforeach()
endforeach()
file(GLOB_RECURSE files LIST_DIRECTORIES false ${patterns})
list(SORT files)

set(violations 0)
foreach(file IN LISTS files)
  folder_of("${file}" from)
  file(RELATIVE_PATH shown "${root}" "${file}")
  if(NOT from STREQUAL "tools")
    rank_of("${from}" rank)
    if(rank EQUAL -1)
      message("${shown}: folder src/${from} has no place in the include direction")
      math(EXPR violations "${violations} + 1")
      continue()
    endif()
  endif()
  file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  get_filename_component(dir "${file}" DIRECTORY)
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "#[ \t]*include[ \t]*[<\"]([^>\"]+)[>\"]")
      continue()
    endif()
    set(include "${CMAKE_MATCH_1}")
    # Paths are taken from src/ (the include root) unless they name a file beside the includer.
    set(target "")
    if(include MATCHES "^\\.\\.?/" OR EXISTS "${dir}/${include}")
      get_filename_component(target "${dir}/${include}" ABSOLUTE)
    elseif(include MATCHES "^([^/]+)/")
      list(FIND tops "${CMAKE_MATCH_1}" known)
      if(known GREATER -1)
        set(target "${root}/src/${include}")
      endif()
    endif()
    if(target STREQUAL "")
      continue()
    endif()
    folder_of("${target}" to)
    if(to STREQUAL "" OR to STREQUAL from)
      continue()
    endif()
    allowed("${from}" "${to}" ok)
    if(NOT ok)
      message("${shown}: includes ${include} (${from} may not include ${to})")
      math(EXPR violations "${violations} + 1")
    endif()
  endforeach()
endforeach()

if(violations GREATER 0)
  message(FATAL_ERROR "${violations} include(s) against the include direction")
endif()
message(STATUS "Include direction holds")
