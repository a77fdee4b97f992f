# Exports the application's icon with vantelo-export into an icon theme's folders:
#   cmake -DEXPORT=vantelo-export -DDRAWING=icon.txt -DSVG=icon.svg -DSIZES="16;32;..."
#         -DNAME=vantelo -DTHEME=.../icons/hicolor -P export_icons.cmake
# Each size lands in THEME/<N>x<N>/apps/NAME.png, and the SVG in THEME/scalable/apps/NAME.svg.
set(work "${THEME}/.export")
file(REMOVE_RECURSE "${work}")
file(MAKE_DIRECTORY "${work}")
set(sizes "")
foreach(size IN LISTS SIZES)
  list(APPEND sizes "${size} ${size}")
endforeach()
list(JOIN sizes "," sizes)
# A program of the build, not a test: a sanitizer build's leak report must not fail the build.
set(ENV{ASAN_OPTIONS} "detect_leaks=0")
execute_process(COMMAND "${EXPORT}" icons "${DRAWING}" "${work}" --quiet "--sizes=${sizes}"
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "vantelo-export could not export the application icon (${status})")
endif()
foreach(size IN LISTS SIZES)
  file(MAKE_DIRECTORY "${THEME}/${size}x${size}/apps")
  file(RENAME "${work}/${size} ${size}.png" "${THEME}/${size}x${size}/apps/${NAME}.png")
endforeach()
file(REMOVE_RECURSE "${work}")
file(MAKE_DIRECTORY "${THEME}/scalable/apps")
file(COPY_FILE "${SVG}" "${THEME}/scalable/apps/${NAME}.svg")
