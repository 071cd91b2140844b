# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when a source file includes a header of a layer above its own. The
# folders of src/ are layers in this order, and includes point downwards (or
# within the same folder) only:
#   base -> disk -> catalogue -> container -> patches -> settings -> app -> ui
# main.cpp sits on top of them all. A folder of src/ that is not in the list
# fails too, so that a new one gets its place.
# Run: cmake -DSOURCE_DIR=<src folder> -P check_layers.cmake
cmake_minimum_required(VERSION 3.20)
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR is not set")
endif()
set(layers base disk catalogue container patches settings app ui)

file(GLOB folders LIST_DIRECTORIES true RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*")
set(faults "")
foreach(folder IN LISTS folders)
  if(IS_DIRECTORY "${SOURCE_DIR}/${folder}" AND NOT folder IN_LIST layers)
    list(APPEND faults "src/${folder}: a folder that is in no layer")
  endif()
endforeach()

file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*.h" "${SOURCE_DIR}/*.cpp")
foreach(source IN LISTS sources)
  if(source STREQUAL "main.cpp")
    continue()
  endif()
  string(REGEX MATCH "^[^/]+" own "${source}")
  list(FIND layers "${own}" ownLevel)
  if(ownLevel LESS 0)
    list(APPEND faults "src/${source}: in no layer")
    continue()
  endif()
  file(STRINGS "${SOURCE_DIR}/${source}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*$" "\\1" included "${line}")
    if(NOT included MATCHES "/")
      continue()  # generated files and headers beside the source
    endif()
    string(REGEX MATCH "^[^/]+" target "${included}")
    list(FIND layers "${target}" targetLevel)
    if(targetLevel LESS 0)
      list(APPEND faults "src/${source}: includes \"${included}\", which is in no layer")
    elseif(targetLevel GREATER ownLevel)
      list(APPEND faults "src/${source}: includes \"${included}\" of ${target}, a layer above ${own}")
    endif()
  endforeach()
endforeach()

if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "Includes that point up the layer order:\n  ${text}")
endif()
message(STATUS "Every include of ${SOURCE_DIR} points down the layers.")
