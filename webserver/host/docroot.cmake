# The host's files in the build's docroot, beside the web kit's assets: the icons, drawn
# from npm bootstrap-icons by rsvg-convert through the table icons.tsv (file, glyph,
# colour; the size comes from the file's "NxN" folder, else from a fourth column), our own
# style sheets and scripts.
find_program(VARN_RSVG_CONVERT rsvg-convert REQUIRED)
set(VARN_DOCROOT "${PROJECT_BINARY_DIR}/docroot")
set(host_icon_glyphs "${PROJECT_SOURCE_DIR}/node_modules/bootstrap-icons/icons")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/icons.tsv")

file(STRINGS "${CMAKE_CURRENT_SOURCE_DIR}/icons.tsv" host_icon_rows REGEX "^[^#]")
set(host_docroot_files "")
foreach(row IN LISTS host_icon_rows)
  string(REPLACE "\t" ";" fields "${row}")
  list(GET fields 0 icon_file)
  list(GET fields 1 glyph)
  list(GET fields 2 colour)
  list(LENGTH fields field_count)
  if(field_count GREATER 3)
    list(GET fields 3 size)
  elseif(icon_file MATCHES "([0-9]+)x[0-9]+/")
    set(size "${CMAKE_MATCH_1}")
  else()
    message(FATAL_ERROR "icons.tsv: ${icon_file} names no NxN folder and no size")
  endif()
  set(svg "${host_icon_glyphs}/${glyph}.svg")
  if(NOT EXISTS "${svg}")
    message(FATAL_ERROR "icons.tsv: bootstrap-icons has no glyph \"${glyph}\" (for ${icon_file})")
  endif()
  add_custom_command(
    OUTPUT "${VARN_DOCROOT}/${icon_file}"
    COMMAND ${CMAKE_COMMAND} -DSVG=${svg} -DCOLOUR=${colour} -DSIZE=${size}
            -DOUTPUT=${VARN_DOCROOT}/${icon_file} -DRSVG=${VARN_RSVG_CONVERT}
            -P "${CMAKE_CURRENT_SOURCE_DIR}/RenderIcon.cmake"
    DEPENDS "${svg}" "${CMAKE_CURRENT_SOURCE_DIR}/RenderIcon.cmake" "${CMAKE_CURRENT_SOURCE_DIR}/icons.tsv"
    COMMENT "docroot: ${icon_file}")
  list(APPEND host_docroot_files "${VARN_DOCROOT}/${icon_file}")
endforeach()

file(GLOB_RECURSE host_style_sheets CONFIGURE_DEPENDS RELATIVE "${CMAKE_CURRENT_SOURCE_DIR}/assets"
     "${CMAKE_CURRENT_SOURCE_DIR}/assets/*.css" "${CMAKE_CURRENT_SOURCE_DIR}/assets/*.js")
foreach(sheet IN LISTS host_style_sheets)
  add_custom_command(
    OUTPUT "${VARN_DOCROOT}/${sheet}"
    COMMAND ${CMAKE_COMMAND} -E copy_if_different "${CMAKE_CURRENT_SOURCE_DIR}/assets/${sheet}" "${VARN_DOCROOT}/${sheet}"
    DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/assets/${sheet}"
    COMMENT "docroot: ${sheet}")
  list(APPEND host_docroot_files "${VARN_DOCROOT}/${sheet}")
endforeach()
# The desktop scanning client, offered for download under the name the pages link to.
add_custom_command(
  OUTPUT "${VARN_DOCROOT}/qmv/plugins/varn_webclient.exe"
  COMMAND ${CMAKE_COMMAND} -E copy_if_different "$<TARGET_FILE:Varn_webclient>"
          "${VARN_DOCROOT}/qmv/plugins/varn_webclient.exe"
  DEPENDS Varn_webclient
  COMMENT "docroot: qmv/plugins/varn_webclient.exe")
list(APPEND host_docroot_files "${VARN_DOCROOT}/qmv/plugins/varn_webclient.exe")
add_custom_target(webserver_host_docroot ALL DEPENDS ${host_docroot_files})
