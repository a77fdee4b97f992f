# The Debian package as CPack builds it: its dependencies come from the libraries it links, and
# unpacked into a throwaway root with dpkg -x it holds every file and its programs run there.
include(${CMAKE_CURRENT_LIST_DIR}/checks.cmake)
foreach(tool dpkg-deb dpkg-shlibdeps file)
  find_program(found_${tool} ${tool})
  if(NOT found_${tool})
    message("SKIPPED: ${tool} is not installed (./dev.sh install dpkg-dev file)")
    return()
  endif()
endforeach()
file(REMOVE_RECURSE "${WORK}")
run(out "${CPACK_COMMAND}" -G DEB -B "${WORK}" --config "${BUILD_DIR}/CPackConfig.cmake")
file(GLOB debs "${WORK}/vantelo_${VERSION}_*.deb")
list(LENGTH debs count)
if(NOT count EQUAL 1)
  fail("CPack made ${count} packages named vantelo_${VERSION}_*.deb:\n${out}")
endif()

# Declared from what the programs link (Qt's libraries and the SVG renderer among them), plus
# the plugins named.
run(depends dpkg-deb --field "${debs}" Depends)
string(STRIP "${depends}" depends)
foreach(package libqt6core6 libqt6gui6 libqt6widgets6 libdeflate0 librsvg2-2 qt6-image-formats-plugins)
  if(NOT depends MATCHES "(^|, )${package}( |,|$)")
    fail("the package does not depend on ${package}: ${depends}")
  endif()
endforeach()

# Debian's own checks of a package: no error and no warning. The informational notes (such as
# the hardening flags a build without Debian's build tools lacks) are left alone.
find_program(found_lintian lintian)
if(NOT found_lintian)
  fail("lintian is not installed (./dev.sh install lintian)")
endif()
execute_process(COMMAND lintian --fail-on error,warning "${debs}"
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0 OR out MATCHES "(^|\n)[EW]: ")
  fail("lintian finds fault with the package (${status}):\n${out}${err}")
endif()

set(root "${WORK}/root")
run(out dpkg -x "${debs}" "${root}")
check_installed_files("${root}/usr")
check_installed_programs("${root}/usr")
file(REMOVE_RECURSE "${WORK}")
