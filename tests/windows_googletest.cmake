# SPDX-License-Identifier: GPL-3.0-or-later
# Debian ships GoogleTest for its own system only, and its sources
# (googletest, /usr/src/googletest), which the Windows build compiles with
# its own compiler; they name their targets GTest::gtest and so on, as
# find_package(GTest) does.
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
foreach(target gtest gtest_main gmock gmock_main)
  # GoogleTest's own code is not held to Korvane's warnings.
  set_property(TARGET ${target} PROPERTY COMPILE_OPTIONS -w)
endforeach()
