# cmake -DCORE_SOURCE=web/core_source.cmake -DWORK=dir -P core_source_test.cmake
# core.js as core_source.cmake writes it: the start, called with the worker's
# function (the inputs in order) and the module's bytes in base64, for every
# length modulo three (RFC 4648's examples, and the top bits of a byte).
file(MAKE_DIRECTORY "${WORK}")
file(WRITE "${WORK}/start.js" "(function (core, module) { core(); })\n")
file(WRITE "${WORK}/a.js" "const a = 1;\n")
file(WRITE "${WORK}/b.js" "const b = \"\\\\\";\n")
string(ASCII 255 254 253 high)
set(cases "|" "f|Zg==" "fo|Zm8=" "foo|Zm9v" "foob|Zm9vYg==" "fooba|Zm9vYmE=" "foobar|Zm9vYmFy"
    "${high}|//79" "${high}f|//79Zg==")
foreach(case IN LISTS cases)
  string(REGEX MATCH "^([^|]*)[|](.*)$" pair "${case}")
  set(bytes "${CMAKE_MATCH_1}")
  set(expected "${CMAKE_MATCH_2}")
  file(WRITE "${WORK}/module.wasm" "${bytes}")
  execute_process(
    COMMAND ${CMAKE_COMMAND} -DOUTPUT=${WORK}/core.js -DSTART=${WORK}/start.js
            -DMODULE=${WORK}/module.wasm "-DINPUTS=${WORK}/a.js;${WORK}/b.js"
            -P "${CORE_SOURCE}"
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "core_source.cmake failed (${status}) for ${expected}")
  endif()
  file(READ "${WORK}/core.js" core)
  string(CONCAT want "(function (core, module) { core(); })\n(function () {\n"
         "const a = 1;\n\nconst b = \"\\\\\";\n\n}, \"${expected}\");\n")
  string(FIND "${core}" "${want}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "core.js for \"${expected}\" is not the start called with the inputs and the module:\n${core}")
  endif()
endforeach()
