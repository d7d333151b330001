# The Debian package: `cmake --build <dir> --target package` (scripts/package
# builds it in Release). It holds what `cmake --install` puts under /usr.
#
# Its dependencies are the libraries the programs link (found by
# dpkg-shlibdeps), the QML modules the views import, found when the package
# is made (OstrelPackageDepends.cmake), and the Qt plugins the app loads
# without linking them.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ostrel)
set(CPACK_PACKAGE_VENDOR "Ostrel")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop client for an Ostrel server")
# Lines of the long description are kept under 80 characters; an empty line
# starts a new paragraph.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Ostrel is a desktop client for working with several AI agents that live"
  "in an Ostrel server: chats that stream, prompts, attachments, a shared"
  "Workspace web view, several servers, device pairing and settings."
  ""
  "It comes with ostrel-broker, a per-user service that runs the server of"
  "this computer and confirms the actions only its owner may take.")
# The same holder and address sign the changelog (data/doc/changelog).
set(CPACK_PACKAGE_CONTACT "Ostrel developers <developers@tryostrel.com>")

# Installed with DESTDIR under the package's own prefix, so that files that
# name an installed path (the systemd unit) name the one the package uses.
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_SET_DESTDIR ON)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
# The platform plugins (X11; Wayland when present) and the image and icon
# plugins are loaded by name, never linked.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, libqt6svg6")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland, polkitd")

# Read by cpack when it makes the package, after the build.
set(OSTREL_QML_SOURCE_DIR "${PROJECT_SOURCE_DIR}/src")
set(OSTREL_QT_QML_DIR "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_QML}")
get_target_property(OSTREL_QMLIMPORTSCANNER Qt6::qmlimportscanner IMPORTED_LOCATION)
configure_file(${CMAKE_CURRENT_LIST_DIR}/OstrelPackageDepends.cmake.in
  ${PROJECT_BINARY_DIR}/OstrelPackageDepends.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/OstrelPackageDepends.cmake)

include(CPack)
