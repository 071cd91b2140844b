# SPDX-License-Identifier: GPL-3.0-or-later
# A static Qt (the Windows build made by scripts/build-qt-windows.sh): the
# plugins are linked into the programs, and the release folder carries the
# licence texts of Qt and of the libraries it bundles, which are then part of
# dozor.exe. With a shared Qt this file does nothing.
if(NOT DOZOR_WITH_GUI OR NOT TARGET Qt6::Core)
  return()
endif()
get_target_property(_dozor_qt_type Qt6::Core TYPE)
if(NOT _dozor_qt_type STREQUAL "STATIC_LIBRARY")
  return()
endif()

# dozor.exe draws on the Windows platform with the native style; the window
# tests run on the offscreen platform and can also be shown on a display.
set(_dozor_exe_plugins Qt6::QWindowsIntegrationPlugin Qt6::QWindowsVistaStylePlugin)
set(_dozor_test_plugins Qt6::QOffscreenIntegrationPlugin ${_dozor_exe_plugins})
function(_dozor_import_plugins target)
  set(plugins "")
  foreach(plugin IN LISTS ARGN)
    if(TARGET ${plugin})
      list(APPEND plugins ${plugin})
    endif()
  endforeach()
  if(plugins)
    qt_import_plugins(${target} INCLUDE ${plugins})
  endif()
endfunction()

_dozor_import_plugins(dozor ${_dozor_exe_plugins})
if(EXISTS ${CMAKE_BINARY_DIR}/tests/ui)
  get_property(_dozor_ui_targets DIRECTORY ${PROJECT_SOURCE_DIR}/tests/ui PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS _dozor_ui_targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
      _dozor_import_plugins(${target} ${_dozor_test_plugins})
      # Under Wine the tests' QT_QPA_PLATFORM reaches them as -platform.
      get_target_property(emulator ${target} CROSSCOMPILING_EMULATOR)
      if(emulator MATCHES "wine-run\\.sh")
        set_target_properties(${target} PROPERTIES CROSSCOMPILING_EMULATOR "${emulator};--qt-platform")
      endif()
    endif()
  endforeach()
endif()

# The licence texts that build-qt-windows.sh put beside the Qt install.
get_filename_component(_dozor_qt_prefix "${Qt6_DIR}/../../.." ABSOLUTE)
if(EXISTS "${_dozor_qt_prefix}/licenses")
  install(DIRECTORY "${_dozor_qt_prefix}/licenses/" DESTINATION licenses)
else()
  message(WARNING "No licence texts in ${_dozor_qt_prefix}/licenses: the release folder lacks Qt's licences")
endif()
