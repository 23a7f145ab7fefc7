# The Debian package of the desktop program, made by `cpack -G DEB` in a
# configured build folder from the install rules: both programs, the desktop
# entry, the icons, the metainfo, the manual pages, the shell completion, the
# copyright file and the changelog.
#
# The version has no Debian revision: the package is native, its changelog
# is usr/share/doc/veltrano/changelog.gz. The libraries it needs are found by
# dpkg-shlibdeps; the window's fonts are named here, as no library links them,
# and Wayland needs Qt's Wayland platform, which the window can do without
# (it then runs through XWayland).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME veltrano)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Veltrano developers")
set(VELTRANO_PACKAGE_CONTACT "The Veltrano developers <veltrano@example.org>"
    CACHE STRING "Maintainer of the Debian package, as Name <address>")
set(CPACK_PACKAGE_CONTACT ${VELTRANO_PACKAGE_CONTACT})
set(CPACK_PACKAGE_HOMEPAGE_URL ${PROJECT_HOMEPAGE_URL})
# The summary and the long description apart: CPack makes the package's
# Description of both, and a summary repeated in the long text is an error to
# lintian.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "baud-rate divisor calculator for microcontroller UARTs")
set(CPACK_PACKAGE_DESCRIPTION
    "Veltrano finds the divisor that a microcontroller's UART needs for a baud
rate. Given the oscillator frequency, the clock prescalers (64, 16, 8, 4) and
the width of the divisor register (8 to 16 bits), it shows for each of 13 baud
rates from 300 to 1000000 the divisor and how far the real rate is off, and
marks the divisors that do not fit and deviations of 2 % or more.

The package holds the window, veltrano, and veltrano-table, which prints the
same table in a terminal, as text or as JSON.")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-urw-base35, fonts-liberation2")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS})

# A source package, should one be made, leaves out the builds and the history.
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build[^/]*/")

include(CPack)
