# The Debian package, built by "cpack -G DEB" in a Release build directory
# (scripts/korvane package): /usr/bin/korvane, stripped, with its desktop
# entry, icons and AppStream metainfo. Depends come from the shared libraries
# the binary links (dpkg-shlibdeps) plus the fonts the window's captions are
# measured in.
set(CPACK_PACKAGE_NAME korvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_CONTACT "Korvane developers")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS fonts-liberation2)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "${PROJECT_DESCRIPTION}
 Korvane writes a G-code program for a three-axis machine tool: a circle of a
 given radius in up to three planes, every point pushed off it by a random
 deviation, written to quelm.tap in the current directory and drawn in four
 views.")
include(CPack)
