# Builds the planted upward call (code of the bridge calling the server) into a library of its
# own and runs the symbol check with it among the bridge's libraries: the check must fail, name
# the call with its object file and the server's layer, and report nothing else.
#
#   cmake -DBUILD_DIR=<build tree> -DCHECK=<check command> -DARCHIVES=<layer=archive list> -P CheckUpwardSymbolsFindPlantedCall.cmake
cmake_minimum_required(VERSION 3.20)

execute_process(COMMAND "${CMAKE_COMMAND}" --build "${BUILD_DIR}" --target layering_planted
                RESULT_VARIABLE built OUTPUT_VARIABLE build_out ERROR_VARIABLE build_err)
if(NOT built EQUAL 0)
  message(FATAL_ERROR "the planted call does not build:\n${build_out}${build_err}")
endif()

execute_process(COMMAND ${CHECK} ${ARCHIVES} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
set(report "${out}${err}")
if(NOT result EQUAL 1)
  message(FATAL_ERROR "the check ended with ${result}, not 1 (an upward reference found):\n${report}")
endif()
if(NOT report MATCHES "zolbridge: upward_call\\.cpp\\.o \\([^)]*liblayering_planted\\.a\\) uses zol::initializeZolGUIServer\\(\\), which only zolserver defines")
  message(FATAL_ERROR "the planted call is not named:\n${report}")
endif()
if(NOT report MATCHES ": 1 upward reference\\(s\\)")
  message(FATAL_ERROR "the check reports more than the planted call:\n${report}")
endif()
message(STATUS "The planted call is found")
