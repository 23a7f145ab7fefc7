# cmake -DOUTPUT=core.js -DSTART=core_start.js -DMODULE=veltrano.wasm "-DINPUTS=a.js;b.js"
#       -P core_source.cmake
# Writes OUTPUT, the page's worker as one classic script: START, a function
# expression, called with a function that runs the INPUTS one after another
# and with the WebAssembly module MODULE's bytes in base64. START runs that
# function where the script is a worker's, and where it is a page's makes
# the worker from it (see core_start.js).
set(alphabet "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/")
# base64_<three hex digits>: the two characters of those twelve bits.
set(digits 0 1 2 3 4 5 6 7 8 9 a b c d e f)
set(value 0)
foreach(a IN LISTS digits)
  foreach(b IN LISTS digits)
    foreach(c IN LISTS digits)
      math(EXPR high "${value} >> 6")
      math(EXPR low "${value} & 63")
      string(SUBSTRING "${alphabet}" ${high} 1 first)
      string(SUBSTRING "${alphabet}" ${low} 1 second)
      set(base64_${a}${b}${c} "${first}${second}")
      math(EXPR value "${value} + 1")
    endforeach()
  endforeach()
endforeach()

file(READ "${MODULE}" hex HEX)
string(LENGTH "${hex}" length)
math(EXPR whole "${length} / 6 * 6")
string(SUBSTRING "${hex}" ${whole} -1 tail)
# The last one or two bytes, filled with zero bits to three, and the
# characters they give ended by '=' for each byte filled in.
string(LENGTH "${tail}" tail_length)
if(tail_length EQUAL 2)
  set(hex "${hex}0000")
elseif(tail_length EQUAL 4)
  set(hex "${hex}00")
endif()
string(REGEX MATCHALL "..." units "${hex}")
set(base64 "")
foreach(unit IN LISTS units)
  string(APPEND base64 "${base64_${unit}}")
endforeach()
if(tail_length EQUAL 2)
  string(REGEX REPLACE "..$" "==" base64 "${base64}")
elseif(tail_length EQUAL 4)
  string(REGEX REPLACE ".$" "=" base64 "${base64}")
endif()

set(source "")
foreach(input IN LISTS INPUTS)
  file(READ "${input}" text)
  string(APPEND source "${text}\n")
endforeach()
file(READ "${START}" start)
file(WRITE "${OUTPUT}.part"
  "// Made by core_source.cmake: the calculator's worker (worker.js).\n"
  "${start}(function () {\n"
  "${source}}, \"${base64}\");\n")
file(RENAME "${OUTPUT}.part" "${OUTPUT}")
