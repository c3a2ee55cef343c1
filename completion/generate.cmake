# Writes the bash completion of shlink from the option listing of its --help.
#
#   cmake -DSHLINK=path/to/shlink -DTEMPLATE=shlink.bash.in -DOUTPUT=shlink.bash -P generate.cmake
#
# A listing line reads "   -o <FILE>   ..." or "   -h, --help   ...": the
# names, then the value name in angle brackets for an option that takes one.
execute_process(COMMAND ${SHLINK} --help OUTPUT_VARIABLE help)
string(REPLACE "\n" ";" lines "${help}")
set(options "")
set(value_cases "")
foreach(line IN LISTS lines)
  if(NOT line MATCHES "^   (-[^ ]+(, -[^ ]+)*)( <([A-Za-z_=]+)>)?  ")
    continue()
  endif()
  string(REPLACE ", " "|" names "${CMAKE_MATCH_1}")
  set(value "${CMAKE_MATCH_4}")
  string(REPLACE "|" " " words "${names}")
  string(APPEND options " ${words}")
  if(value)
    string(APPEND value_cases "\t${names}) echo ${value} ;;\n")
  endif()
endforeach()
if(options STREQUAL "")
  message(FATAL_ERROR "no options found in '${SHLINK} --help'")
endif()
string(STRIP "${options}" SHLINK_OPTIONS)
set(SHLINK_VALUE_CASES "${value_cases}")
configure_file(${TEMPLATE} ${OUTPUT} @ONLY)
