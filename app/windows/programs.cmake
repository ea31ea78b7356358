# SPDX-License-Identifier: GPL-3.0-or-later
# On Windows the console program korvane.exe (the command line, and the
# window started in its place) and the window's own program
# korvane-window.exe lie side by side, each with the icon and the version in
# its resources; Windows has no way to replace a process with another.
configure_file(windows/korvane.rc.in korvane.rc @ONLY)
set(resources ${CMAKE_CURRENT_BINARY_DIR}/korvane.rc)
set_source_files_properties(${resources} PROPERTIES OBJECT_DEPENDS ${icons}/korvane.ico)

# Hears of changes to the regional settings; the window tests use it too.
add_library(regional_settings_filter STATIC windows/regional_settings_filter.cpp)
target_link_libraries(regional_settings_filter PUBLIC Qt6::Widgets)
target_include_directories(regional_settings_filter PUBLIC ${PROJECT_SOURCE_DIR})

qt_add_executable(korvane-window WIN32 windows/window_main.cpp window_icon.cpp window_options.cpp
                  ${icon_files}
                  ${resources})
target_compile_definitions(korvane-window PRIVATE KORVANE_DESKTOP_ID="${KORVANE_ID}"
                                                  KORVANE_CONSOLE_PROGRAM="korvane.exe")
qt_add_resources(korvane-window icons PREFIX "/" BASE ${icons} FILES ${icons}/48x48/korvane.png
                 ${icons}/256x256/korvane.png)
target_link_libraries(korvane-window PRIVATE window regional_settings_filter)
target_include_directories(korvane-window PRIVATE ${PROJECT_SOURCE_DIR})

add_executable(korvane windows/main.cpp program_answers.cpp windows/window_program.cpp ${resources})
target_compile_definitions(korvane PRIVATE KORVANE_WINDOW_PROGRAM="korvane-window.exe")
# The entry is wmain, which takes the command line as UTF-16.
target_link_options(korvane PRIVATE -municode)
target_link_libraries(korvane PRIVATE cli)
target_include_directories(korvane PRIVATE ${PROJECT_SOURCE_DIR})
add_dependencies(korvane korvane-window)

install(TARGETS korvane korvane-window RUNTIME DESTINATION .)

# What the programs need beside them, as windeployqt would gather it when
# building on Windows: the C++ run-time library's DLLs, Qt's (its Widgets
# and what they use), the Windows platform and style plugins, Qt's own
# Hungarian texts (from Debian's qt6-translations-l10n), and a qt.conf that makes the install directory Qt's
# prefix.
set(mingw_runtime_dlls libstdc++-6.dll libgcc_s_seh-1.dll)
foreach(dll IN LISTS mingw_runtime_dlls)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
                  OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
  install(FILES ${path} DESTINATION .)
endforeach()
install(FILES /usr/x86_64-w64-mingw32/lib/libwinpthread-1.dll DESTINATION .)
foreach(module Core Gui Widgets)
  install(FILES $<TARGET_FILE:Qt6::${module}> DESTINATION .)
endforeach()
install(FILES ${KORVANE_MINGW_QT}/plugins/platforms/qwindows.dll DESTINATION plugins/platforms)
# The Windows styles' plugin: qwindowsvistastyle.dll, from Qt 6.7 on
# qmodernwindowsstyle.dll.
file(GLOB windows_styles ${KORVANE_MINGW_QT}/plugins/styles/*.dll)
install(FILES ${windows_styles} DESTINATION plugins/styles)
install(FILES /usr/share/qt6/translations/qtbase_hu.qm DESTINATION translations)
install(FILES windows/qt.conf DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt)
install(FILES ${icons}/korvane.ico DESTINATION .)
