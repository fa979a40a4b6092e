# The Debian package: `cpack -G DEB` in the build directory.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME "${VELLISK_PACKAGE_NAME}")
set(CPACK_PACKAGE_VENDOR "The Vellisk developers")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
# Debian's synopsis is a phrase that names what the package is, without an article.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "small target-shooting game for one player")
# Debian shows the long description as it stands, so it is wrapped here; CPack cannot
# carry double quotes through into the control file.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
    "Choose 'pull' and five small coloured targets fly to the right across"
    "the field from its left half. Press on one to hit it and the field changes"
    "colour; a click on the empty field is a miss. The counts of targets, hits"
    "and misses stay in the corner until 'new' sets them back to zero.")
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

# One package of every component but `program`, the program in bin/ for installs from
# source: the package has its own in games/, and lintian's overrides where it has any (see
# lintian-overrides.cmake). Files installed without a component are in Unspecified.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_COMPONENTS_ALL Unspecified debian_program ${VELLISK_LINTIAN_COMPONENTS})

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VELLISK_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${VELLISK_HOMEPAGE_URL}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt loads the SVG icon engine as a plugin, which dpkg-shlibdeps cannot see.
set(CPACK_DEBIAN_PACKAGE_DEPENDS libqt6svg6)
# The native Wayland platform; without it the game needs an X server or XWayland.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt6-wayland)

include(CPack)
