# The layer check against a small tree of its own: each case writes one file with one
# include into a fresh copy of the tree and expects the check to pass or to fail.
#   cmake -DSCRIPT=<LayerCheck.cmake> -DWORK=<scratch folder> -P layer_check_cases.cmake
cmake_minimum_required(VERSION 3.20)

set(table "${WORK}/table.cmake")
file(MAKE_DIRECTORY "${WORK}")
file(WRITE "${table}" "set(QUORVEL_LAYERS low mid feat top)\n"
                      "set(QUORVEL_NOT_LAYERS tests)\n"
                      "set(QUORVEL_LAYER_low_FORBIDDEN mid feat top)\n"
                      "set(QUORVEL_LAYER_mid_FORBIDDEN feat top)\n"
                      "set(QUORVEL_LAYER_feat_FORBIDDEN top)\n"
                      "set(QUORVEL_LAYER_top_FORBIDDEN)\n")

# file | its one line | 1 when the check must fail
set(cases
  "mid/A.cpp|#include \"low/L.h\"|0"
  "mid/A.cpp|#include \"M.h\"|0"
  "mid/A.cpp|#include <QImage>|0"
  "top/A.cpp|#include \"feat/F.h\"|0"
  "tests/T.cpp|#include \"top/T.h\"|0"
  "mid/A.cpp|#include \"top/T.h\"|1"
  "mid/A.cpp|#include <top/T.h>|1"
  "mid/A.cpp|#include \"../top/T.h\"|1"
  "mid/A.cpp|#include \"./../feat/F.h\"|1"
  "mid/A.cpp|#include \"low/../top/T.h\"|1"
  "mid/A.cpp|  #  include \"top/T.h\"|1"
  "mid/deeper/A.h|#include \"../../top/T.h\"|1"
  "low/A.inc|#include \"mid/M.h\"|1"
  "low/A.cpp|#include SOME_HEADER|1"
  "stray/A.cpp|#include \"low/L.h\"|1")

set(failures "")
set(n 0)
foreach(c ${cases})
  math(EXPR n "${n} + 1")
  string(REPLACE "|" ";" parts "${c}")
  list(GET parts 0 file)
  list(GET parts 1 line)
  list(GET parts 2 mustFail)
  set(root "${WORK}/tree${n}")
  file(REMOVE_RECURSE "${root}")
  foreach(f low/L.h mid/M.h feat/F.h top/T.h)
    file(WRITE "${root}/${f}" "// a header\n")
  endforeach()
  file(WRITE "${root}/${file}" "${line}\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${root} -DTABLE=${table} -P ${SCRIPT}
                  RESULT_VARIABLE result OUTPUT_QUIET ERROR_QUIET)
  if(result)
    set(failed 1)
  else()
    set(failed 0)
  endif()
  if(NOT failed EQUAL mustFail)
    list(APPEND failures "${file}: '${line}' ${failed} (expected ${mustFail})")
  endif()
  file(REMOVE_RECURSE "${root}")
endforeach()
if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "The layer check judged wrongly (1 = failed):\n  ${text}")
endif()
