# Builds the planted upward call twice: against the server's library it links, against the
# bridge's it must fail for the missing server symbol, and for nothing else.
#
#   cmake -DBUILD_DIR=<build tree> -P CheckUpwardCallFailsToLink.cmake
cmake_minimum_required(VERSION 3.20)

execute_process(COMMAND "${CMAKE_COMMAND}" --build "${BUILD_DIR}" --target layering_call_down
                RESULT_VARIABLE down_result OUTPUT_VARIABLE down_out ERROR_VARIABLE down_err)
if(NOT down_result EQUAL 0)
  message(FATAL_ERROR "the call does not link even against the server:\n${down_out}${down_err}")
endif()

execute_process(COMMAND "${CMAKE_COMMAND}" --build "${BUILD_DIR}" --target layering_call_up
                RESULT_VARIABLE up_result OUTPUT_VARIABLE up_out ERROR_VARIABLE up_err)
if(up_result EQUAL 0)
  message(FATAL_ERROR "the upward call linked against the bridge's library")
endif()
# The default linker and lld say it each in their own words.
if(NOT "${up_out}${up_err}" MATCHES "(undefined reference to `|undefined symbol: )zol::initializeZolGUIServer\\(\\)")
  message(FATAL_ERROR "the upward call failed, but not for the missing server symbol:\n${up_out}${up_err}")
endif()
message(STATUS "The upward call fails to link")
