# cmake -DSVG=… -DCOLOUR=… -DSIZE=… -DOUTPUT=… -DRSVG=… -P RenderIcon.cmake
# Draws one glyph in its colour as a PNG of SIZE by SIZE pixels.
file(READ "${SVG}" svg)
string(REPLACE "currentColor" "${COLOUR}" svg "${svg}")
get_filename_component(folder "${OUTPUT}" DIRECTORY)
file(MAKE_DIRECTORY "${folder}")
set(coloured "${OUTPUT}.svg")
file(WRITE "${coloured}" "${svg}")
execute_process(
  COMMAND "${RSVG}" --width=${SIZE} --height=${SIZE} --keep-aspect-ratio --format=png --output "${OUTPUT}" "${coloured}"
  RESULT_VARIABLE result ERROR_VARIABLE error)
file(REMOVE "${coloured}")
if(NOT result EQUAL 0)
  message(FATAL_ERROR "rsvg-convert failed for ${SVG}: ${error}")
endif()
