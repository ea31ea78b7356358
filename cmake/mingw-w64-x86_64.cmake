# SPDX-License-Identifier: GPL-3.0-or-later
# Cross-builds for 64-bit Windows with Debian's mingw-w64 (the posix thread
# model, whose C++ library has std::thread), against the Qt that
# scripts/mingw-qt builds from Debian's own Qt source (KORVANE_MINGW_QT, by
# default mingw-qt in KORVANE_CACHE or ~/.cache/korvane), with this machine's Qt as the host
# tools (moc, rcc). Programs and tests run under Wine through
# scripts/wine-run.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(mingw_triplet x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${mingw_triplet}-gcc-posix)
set(CMAKE_CXX_COMPILER ${mingw_triplet}-g++-posix)
set(CMAKE_RC_COMPILER ${mingw_triplet}-windres)

if(NOT KORVANE_MINGW_QT)
  if(DEFINED ENV{KORVANE_MINGW_QT})
    set(KORVANE_MINGW_QT $ENV{KORVANE_MINGW_QT})
  elseif(DEFINED ENV{KORVANE_CACHE})
    set(KORVANE_MINGW_QT $ENV{KORVANE_CACHE}/mingw-qt)
  else()
    set(KORVANE_MINGW_QT $ENV{HOME}/.cache/korvane/mingw-qt)
  endif()
endif()
set(KORVANE_MINGW_QT ${KORVANE_MINGW_QT} CACHE PATH "The Qt built for mingw-w64")
set(QT_HOST_PATH /usr CACHE PATH "The host's Qt, for its tools")
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake CACHE PATH "The host Qt's CMake files")

set(CMAKE_FIND_ROOT_PATH /usr/${mingw_triplet} ${KORVANE_MINGW_QT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

get_filename_component(korvane_source_dir ${CMAKE_CURRENT_LIST_DIR} DIRECTORY)
set(CMAKE_CROSSCOMPILING_EMULATOR ${korvane_source_dir}/scripts/wine-run)
