# Checks of an installed Vantelo under PREFIX, shared by the install-tree and package tests.
# Expects VERSION, APP_ID, ICON, ICON_SIZES, SOURCE_DIR and WORK to be set.

function(fail text)
  message(FATAL_ERROR "${text}")
endfunction()

# Runs a command; its standard output lands in `out_var`, and anything but status 0 fails.
function(run out_var)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    list(JOIN ARGN " " command)
    fail("`${command}` ended with ${status}:\n${out}${err}")
  endif()
  set(${out_var} "${out}" PARENT_SCOPE)
endfunction()

# The width and height in a PNG file's header.
function(png_size file out_var)
  file(READ "${file}" head OFFSET 16 LIMIT 8 HEX)
  string(SUBSTRING "${head}" 0 8 w)
  string(SUBSTRING "${head}" 8 8 h)
  math(EXPR w "0x${w}")
  math(EXPR h "0x${h}")
  set(${out_var} "${w}x${h}" PARENT_SCOPE)
endfunction()

function(check_installed_files prefix)
  set(files
    bin/vantelo
    bin/vantelo-export
    share/applications/${APP_ID}.desktop
    share/metainfo/${APP_ID}.metainfo.xml
    share/icons/hicolor/scalable/apps/${ICON}.svg
    share/man/man1/vantelo.1.gz
    share/man/man1/vantelo-export.1.gz
    share/doc/vantelo/README.md
    share/doc/vantelo/copyright
    share/doc/vantelo/changelog.gz
    share/bash-completion/completions/vantelo-export)
  foreach(size IN LISTS ICON_SIZES)
    list(APPEND files share/icons/hicolor/${size}x${size}/apps/${ICON}.png)
  endforeach()
  foreach(f IN LISTS files)
    if(NOT EXISTS "${prefix}/${f}")
      fail("${f} is missing from ${prefix}")
    endif()
  endforeach()
  foreach(size IN LISTS ICON_SIZES)
    png_size("${prefix}/share/icons/hicolor/${size}x${size}/apps/${ICON}.png" got)
    if(NOT got STREQUAL "${size}x${size}")
      fail("the ${size}x${size} icon is ${got}")
    endif()
  endforeach()
  # The completion, as bash-completion loads it: the options, and the sets first.
  set(completion "${prefix}/share/bash-completion/completions/vantelo-export")
  set(framework /usr/share/bash-completion/bash_completion)
  if(EXISTS "${framework}")
    foreach(case "--backg|--background --background-source" "ev|everything" "ch|check"
                 "res|restore" "--dry|--dry-run")
      string(REPLACE "|" ";" case "${case}")
      list(GET case 0 word)
      list(GET case 1 expected)
      run(got bash "${SOURCE_DIR}/tests/install/complete.sh" "${completion}" "${word}")
      string(STRIP "${got}" got)
      if(NOT got STREQUAL expected)
        fail("bash completes 'vantelo-export ${word}' with '${got}', not '${expected}'")
      endif()
    endforeach()
  endif()
  file(READ "${prefix}/share/metainfo/${APP_ID}.metainfo.xml" metainfo)
  if(NOT metainfo MATCHES "<release version=\"${VERSION}\"")
    fail("the metadata has no release entry for version ${VERSION}")
  endif()
endfunction()

# The programs as installed: their version, the read-me they name, and one export.
function(check_installed_programs prefix)
  foreach(program vantelo vantelo-export)
    run(out "${prefix}/bin/${program}" --version)
    if(NOT out STREQUAL "${program} ${VERSION}\n")
      fail("${program} --version printed '${out}'")
    endif()
    run(out "${prefix}/bin/${program}" --help)
    if(NOT out MATCHES "${prefix}/share/doc/vantelo/README.md")
      fail("${program} --help does not name the installed read-me:\n${out}")
    endif()
  endforeach()
  set(out_dir "${WORK}/export")
  file(REMOVE_RECURSE "${out_dir}")
  file(MAKE_DIRECTORY "${out_dir}")
  run(out "${prefix}/bin/vantelo-export" icons
      "${SOURCE_DIR}/resources/drawings/sample_drawing.txt" "${out_dir}")
  file(GLOB written "${out_dir}/*.png")
  list(LENGTH written count)
  if(NOT count EQUAL 19)
    fail("the installed vantelo-export wrote ${count} icons, not 19:\n${out}")
  endif()
  png_size("${out_dir}/180 180.png" got)
  if(NOT got STREQUAL "180x180")
    fail("the installed vantelo-export wrote a 180 180 icon of ${got}")
  endif()
endfunction()
