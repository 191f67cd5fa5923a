# Writes the dynamic list of what the executable must export to its window module: every
# symbol the module needs from outside, and every weak or unique one it defines (inline
# functions and their statics), so both sides use the executable's one copy.
execute_process(COMMAND ${NM} -D ${MODULE} OUTPUT_VARIABLE table RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cannot list the symbols of ${MODULE}")
endif()
string(REPLACE "\n" ";" lines "${table}")
set(out "{\n")
foreach(line ${lines})
  if(line MATCHES "^[0-9a-f ]* ([UWVuw]) ([^ ]+)$")
    string(APPEND out "  \"${CMAKE_MATCH_2}\";\n")
  endif()
endforeach()
string(APPEND out "};\n")
file(WRITE ${OUT}.new "${out}")
file(COPY_FILE ${OUT}.new ${OUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUT}.new)
