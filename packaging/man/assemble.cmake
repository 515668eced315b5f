# SPDX-License-Identifier: GPL-3.0-or-later
# Fills a manual page's template with sections the program prints itself:
# a line "@NAME@" becomes the output of "GENERATOR name" (lower case).
#   cmake -DTEMPLATE=in -DGENERATOR=program -DOUTPUT=out -P assemble.cmake
file(READ ${TEMPLATE} text)
string(REGEX MATCHALL "\n@[A-Z]+@\n" marks "${text}")
foreach(mark ${marks})
  string(STRIP "${mark}" name)
  string(REPLACE "@" "" name "${name}")
  string(TOLOWER "${name}" part)
  execute_process(COMMAND ${GENERATOR} ${part} OUTPUT_VARIABLE section RESULT_VARIABLE failed)
  if(failed OR section STREQUAL "")
    message(FATAL_ERROR "${GENERATOR} ${part} failed")
  endif()
  string(REPLACE "${mark}" "\n${section}" text "${text}")
endforeach()
file(WRITE ${OUTPUT} "${text}")
