# Checks the house's floor plan from the sources' own includes: each folder includes only what
# its layer or room may use, and no header includes another that includes it back.
# Run as: cmake -DSOURCE_DIR=... -P layers_test.cmake
cmake_minimum_required(VERSION 3.25)

# What each folder may include, besides itself and Qt.
set(may_platform/core "")
set(may_platform/picture "platform/core")
set(may_platform/controls "platform/core;platform/picture")
set(may_platform/reader "platform/core;platform/picture;platform/controls")
set(platform_rooms "platform/core;platform/picture;platform/controls;platform/reader")
set(may_engine "${platform_rooms}")
set(may_vector "${platform_rooms};engine")
set(may_integration "${platform_rooms};engine;vector")
set(may_cli "${platform_rooms};engine;vector;integration")
set(may_app "${platform_rooms};engine;vector;integration;resources")
set(folders platform/core platform/picture platform/controls platform/reader engine vector
  integration cli app)

set(faults "")
# Where the shared pieces live: the one file writer in the core room.
foreach(placed platform/core/file_writer.h)
  if(NOT EXISTS "${SOURCE_DIR}/${placed}")
    string(APPEND faults "  ${placed} is missing from its room\n")
  endif()
endforeach()
# The front ends run exports through the plan of writes (engine/write_plan.h), never through
# the ordered writer itself.
set(not_cli "engine/ordered_writer.h")
set(not_app "engine/ordered_writer.h")
foreach(folder IN LISTS folders)
  file(GLOB sources "${SOURCE_DIR}/${folder}/*.h" "${SOURCE_DIR}/${folder}/*.cpp")
  foreach(source IN LISTS sources)
    file(STRINGS "${source}" lines REGEX "^#include \"")
    file(RELATIVE_PATH name "${SOURCE_DIR}" "${source}")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" included "${line}")
      get_filename_component(from "${included}" DIRECTORY)
      # A name without a folder is a file the build generates beside the target (the form).
      if(included IN_LIST not_${folder})
        string(APPEND faults "  ${name} includes ${included}, which front ends do not use\n")
      elseif(from STREQUAL "" OR from STREQUAL folder OR from IN_LIST may_${folder})
        # allowed
      else()
        string(APPEND faults "  ${name} includes ${included}\n")
      endif()
      # A header that includes this one back makes a circle.
      if(name MATCHES "\\.h$" AND EXISTS "${SOURCE_DIR}/${included}")
        file(STRINGS "${SOURCE_DIR}/${included}" back REGEX "^#include \"${name}\"")
        if(back)
          string(APPEND faults "  ${name} and ${included} include each other\n")
        endif()
      endif()
    endforeach()
  endforeach()
endforeach()
if(faults)
  message(FATAL_ERROR "Includes that cross the floor plan (CONTRIBUTING.md):\n${faults}")
endif()
