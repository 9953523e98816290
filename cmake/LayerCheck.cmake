# Fails when a source file of a layer includes a header of a layer it may not reach.
# Every file under each layer's folder is read, not only those a target lists, and
# each include is followed the way the compiler would find it: beside the including
# file first, then from the source root (the one include folder the layers share), with
# "..", "." and angle brackets all resolved before the folder is judged.
#
#   cmake -DROOT=<source root> -DTABLE=<layer table> [-DSTAMP=<file>] -P LayerCheck.cmake
#
# The table sets QUORVEL_LAYERS (the layer folders) and, for each folder F,
# QUORVEL_LAYER_F_FORBIDDEN (the folders F must never include). Top-level folders
# that hold sources but are no layer are an error too, unless QUORVEL_NOT_LAYERS names
# them (tests, benchmarks), so a new folder cannot slip past the check.
cmake_minimum_required(VERSION 3.20)

if(NOT ROOT OR NOT TABLE)
  message(FATAL_ERROR "LayerCheck.cmake needs -DROOT=<source root> and -DTABLE=<layer table>")
endif()
include(${TABLE})
cmake_path(NORMAL_PATH ROOT)
string(REGEX REPLACE "/$" "" ROOT "${ROOT}")

set(source_globs *.h *.hh *.hpp *.hxx *.c *.cc *.cpp *.cxx *.inc *.ipp *.tpp)
set(problems "")

# The top-level folder a resolved path lies in, or "" outside the source root.
function(top_folder path out)
  cmake_path(NORMAL_PATH path)
  cmake_path(IS_PREFIX ROOT "${path}" NORMALIZE inside)
  if(NOT inside)
    set(${out} "" PARENT_SCOPE)
    return()
  endif()
  file(RELATIVE_PATH rel "${ROOT}" "${path}")
  string(REGEX MATCH "^[^/]+/" top "${rel}")
  string(REGEX REPLACE "/$" "" top "${top}")
  set(${out} "${top}" PARENT_SCOPE)
endfunction()

foreach(layer ${QUORVEL_LAYERS})
  set(globs "")
  foreach(g ${source_globs})
    list(APPEND globs "${ROOT}/${layer}/${g}")
  endforeach()
  file(GLOB_RECURSE files LIST_DIRECTORIES false ${globs})
  set(forbidden ${QUORVEL_LAYER_${layer}_FORBIDDEN})
  foreach(file ${files})
    file(RELATIVE_PATH shown "${ROOT}" "${file}")
    get_filename_component(dir "${file}" DIRECTORY)
    file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*(include|import)")
    foreach(line ${lines})
      if(NOT line MATCHES "^[ \t]*#[ \t]*(include|import)[ \t]*([<\"])([^>\"]+)[>\"]")
        list(APPEND problems "${shown}: an include the check cannot follow: ${line}")
        continue()
      endif()
      set(quote "${CMAKE_MATCH_2}")
      set(target "${CMAKE_MATCH_3}")
      # A quoted include is looked for beside the file first; then, like an angle
      # include, from the source root.
      set(resolved "${ROOT}/${target}")
      if(quote STREQUAL "\"" AND EXISTS "${dir}/${target}")
        set(resolved "${dir}/${target}")
      endif()
      top_folder("${resolved}" reached)
      if(reached AND reached IN_LIST forbidden)
        list(APPEND problems "${shown} reaches up into ${reached}/: ${line}")
      endif()
    endforeach()
  endforeach()
endforeach()

# Every top-level folder with sources is a layer or named as none. Folders git ignores
# (build trees, unpacked copies) are no part of the sources, nor is a build tree where
# there is no git to ask (a package build's obj-* folder inside an unpacked copy): one
# holds CMakeFiles/ from the first moment of its configure, CMakeCache.txt after it.
find_program(GIT_PROGRAM git)
file(GLOB tops LIST_DIRECTORIES true RELATIVE "${ROOT}" "${ROOT}/*")
foreach(top ${tops})
  if(NOT IS_DIRECTORY "${ROOT}/${top}" OR top MATCHES "^\\." OR EXISTS "${ROOT}/${top}/CMakeCache.txt"
     OR IS_DIRECTORY "${ROOT}/${top}/CMakeFiles"
     OR top IN_LIST QUORVEL_LAYERS OR top IN_LIST QUORVEL_NOT_LAYERS)
    continue()
  endif()
  if(GIT_PROGRAM AND EXISTS "${ROOT}/.git")
    execute_process(COMMAND "${GIT_PROGRAM}" -C "${ROOT}" check-ignore -q "${top}/"
                    RESULT_VARIABLE ignored OUTPUT_QUIET ERROR_QUIET)
    if(ignored EQUAL 0)
      continue()
    endif()
  endif()
  set(globs "")
  foreach(g ${source_globs})
    list(APPEND globs "${ROOT}/${top}/${g}")
  endforeach()
  file(GLOB_RECURSE stray LIST_DIRECTORIES false ${globs})
  if(stray)
    list(APPEND problems "${top}/ holds sources but is no layer: declare it with quorvel_layer()")
  endif()
endforeach()

if(problems)
  list(JOIN problems "\n  " text)
  message(FATAL_ERROR "Layer check failed:\n  ${text}")
endif()
if(STAMP)
  file(TOUCH "${STAMP}")
endif()
