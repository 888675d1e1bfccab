# Runs the include-direction check on the fixture tree beside this file and compares what it
# reports with the violations planted there: each must be named with its file and include, and
# nothing that the direction allows may be.
#
#   cmake -DCHECKER=<CheckIncludeDirection.cmake> -P CheckIncludeDirectionTest.cmake
cmake_minimum_required(VERSION 3.20)

set(fixture "${CMAKE_CURRENT_LIST_DIR}/fixture")
execute_process(COMMAND "${CMAKE_COMMAND}" -DSOURCE_DIR=${fixture} -P "${CHECKER}"
                RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
set(report "${out}${err}")

set(failures "")
if(result EQUAL 0)
  string(APPEND failures "the check passed a tree with violations\n")
endif()

# Every planted violation, as the check names it.
set(expected
    "src/platform/rtl/Up.cpp: includes bridge/Bridge.h (platform/rtl may not include bridge)"
    "src/platform/rtl/Up.cpp: includes platform/vcl/Forms.h (platform/rtl may not include platform/vcl)"
    "src/platform/http/Server.h: includes ../vcl/Forms.h (platform/http may not include platform/vcl)"
    "src/platform/sys/Thread.h: includes platform/http/Server.h (platform/sys may not include platform/http)"
    "src/bridge/Bridge.cpp: includes server/Server.h (bridge may not include server)"
    "src/components/Types.h: includes app/App.h (components may not include app)"
    "src/components/Relative.cpp: includes ../server/Server.h (components may not include server)"
    "src/controls/Button.h: includes forms/Form.h (controls may not include forms)"
    "tools/tool.cpp: includes components/Types.h (tools may not include components)"
    "src/resources/Strays.cpp: folder src/resources has no place in the include direction")
foreach(line IN LISTS expected)
  string(FIND "${report}" "${line}" at)
  if(at EQUAL -1)
    string(APPEND failures "not reported: ${line}\n")
  endif()
endforeach()

# Nothing else: the fixture's other includes (to the left, beside the file, forms to controls,
# app to all, angle brackets, relative paths, the platform's folders in their order) are allowed.
string(REGEX MATCHALL "(src|tools)/[^\n]*: (includes|folder) " reported "${report}")
list(LENGTH expected count)
list(LENGTH reported reported_count)
if(NOT reported_count EQUAL count)
  string(APPEND failures "${reported_count} violations reported, ${count} planted\n")
endif()
if(NOT report MATCHES "${count} include\\(s\\) against the include direction")
  string(APPEND failures "the closing count is not ${count}\n")
endif()

if(failures)
  message(FATAL_ERROR "${failures}--- the check reported:\n${report}")
endif()
