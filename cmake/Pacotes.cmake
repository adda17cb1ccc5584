# Debian packages, made with CPack from a Linux build with the application:
#   cmake --build <build> --target package   (or: cd <build> && cpack -G DEB)
# quendo       the program, its menu entry and icon; its library dependencies found by dpkg-shlibdeps
# quendo-demo  the stand-in TEF libraries, for demonstrations and tests without a vendor's library
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quendo)
set(CPACK_PACKAGE_VENDOR "Quendo")
set(CPACK_PACKAGE_CONTACT "Quendo <quendo@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "TEF payments front end for points of sale")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL quendo demo)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_QUENDO_PACKAGE_NAME quendo)
set(CPACK_DEBIAN_DEMO_PACKAGE_NAME quendo-demo)
set(CPACK_DEBIAN_DEMO_PACKAGE_DEPENDS "quendo (= ${PROJECT_VERSION})")
set(CPACK_COMPONENT_QUENDO_DESCRIPTION "TEF payments front end for points of sale")
set(CPACK_COMPONENT_DEMO_DESCRIPTION "Stand-in TEF libraries for Quendo demonstrations")
include(CPack)
