# Debian packages, made with CPack from a Linux build with the application:
#   cmake --build <build> --target package   (or: cd <build> && cpack -G DEB)
# quendo       the program, its menu entry, icon and manual page; its library dependencies found by
#              dpkg-shlibdeps
# quendo-demo  the stand-in TEF libraries and example scenarios, for demonstrations and tests without
#              a vendor's library
# scripts/pacote-deb.sh makes them, checks them with lintian and runs them from a private root.
include(GNUInstallDirs)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quendo)
set(CPACK_PACKAGE_VENDOR "Quendo")
# The maker's address goes here; until it is known, a name under .invalid, which by rule reaches no
# one (a host such as "localhost" is no mail domain, and lintian refuses it).
set(QUENDO_DEB_MANTENEDOR "Quendo <quendo@quendo.invalid>" CACHE STRING
  "Maintainer of the Debian packages, as \"Name <address>\"")
set(CPACK_PACKAGE_CONTACT ${QUENDO_DEB_MANTENEDOR})
# Each package's description starts with its own synopsis line; a common summary would be put in
# front of both.
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# A Debian revision: the packaging (changelog.Debian) is versioned apart from the program.
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(quendo_versao_deb ${PROJECT_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE})
set(CPACK_STRIP_FILES ON)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL quendo demo)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SOURCE quendo)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_QUENDO_PACKAGE_NAME quendo)
set(CPACK_DEBIAN_DEMO_PACKAGE_NAME quendo-demo)
set(CPACK_DEBIAN_DEMO_PACKAGE_DEPENDS "quendo (= ${quendo_versao_deb})")

set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(quendo_deb_libdir ${CPACK_PACKAGING_INSTALL_PREFIX}/${QUENDO_DEMO_LIBDIR})
set(quendo_deb_cenarios ${CPACK_PACKAGING_INSTALL_PREFIX}/${QUENDO_DEMO_CENARIOSDIR})
set(CPACK_COMPONENT_QUENDO_DESCRIPTION "TEF payments front end for points of sale
A point-of-sale application starts quendo to run one Brazilian TEF payment
(card or digital wallet) or the TEF library's administrative menu through a
vendor's TEF client library (PayGo Web or SiTef), and gets back an exit code, a
result file and a copy of the log. quendo shows the library's messages and
prompts in its own window, keeps every response so that unconfirmed
transactions are resolved after a crash, and prints receipts on ESC/POS
printers. The vendor's library is not included.")
set(CPACK_COMPONENT_DEMO_DESCRIPTION "Stand-in TEF libraries for Quendo demonstrations
Libraries that answer quendo as the vendors' TEF client libraries would, as a
scenario file tells them, with example scenarios: for demonstrations and tests
without a vendor's library, never for a real sale.
To try a payment, put GP=1 under [TEF] (and ExibirRastro=0 under [Quendo], for
no trace boxes) in the Quendo.ini of the current folder, and set
PathPGWebLib=${quendo_deb_libdir}/libPGWebLib.so and
PGWEBLIB_SCENARIO=${quendo_deb_cenarios}/pgweb-credito-1999.txt
in the environment; then run quendo venda 03 PEDIDO1 1999.
/usr/share/doc/quendo-demo/README tells more, SiTef included.")

# Each package's documentation as Debian wants it: the copyright file, the changelog and the manual
# page compressed with gzip -9n (no name or time stamp, so a rebuild gives the same bytes).
set(quendo_deb ${CMAKE_BINARY_DIR}/deb)
set(PACOTE_VERSAO ${quendo_versao_deb})
set(PACOTE_MANTENEDOR ${QUENDO_DEB_MANTENEDOR})
configure_file(${PROJECT_SOURCE_DIR}/cmake/deb/changelog ${quendo_deb}/changelog.Debian @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/cmake/deb/quendo.1 ${quendo_deb}/quendo.1 @ONLY)
set(LIBDIR ${quendo_deb_libdir})
set(CENARIOS ${quendo_deb_cenarios})
configure_file(${PROJECT_SOURCE_DIR}/cmake/deb/README.quendo-demo ${quendo_deb}/README @ONLY)
# The program carries bitmap fonts drawn from DejaVu Sans Mono (the receipt preview): their licence
# goes with it.
file(READ ${PROJECT_SOURCE_DIR}/cmake/deb/copyright quendo_copyright)
file(READ ${PROJECT_SOURCE_DIR}/scripts/fonte-preview/LICENCA-FONTE quendo_licenca_fonte)
string(REPLACE "Files: *" "Files: posprinter/OvraPreviewFonte.cpp" quendo_licenca_fonte "${quendo_licenca_fonte}")
file(WRITE ${quendo_deb}/quendo/copyright "${quendo_copyright}\n${quendo_licenca_fonte}")
configure_file(${PROJECT_SOURCE_DIR}/cmake/deb/copyright ${quendo_deb}/quendo-demo/copyright COPYONLY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/cmake/deb/copyright ${PROJECT_SOURCE_DIR}/scripts/fonte-preview/LICENCA-FONTE)

set(quendo_deb_gz)
foreach(arquivo changelog.Debian quendo.1)
  add_custom_command(OUTPUT ${quendo_deb}/${arquivo}.gz
    COMMAND gzip -9nc ${quendo_deb}/${arquivo} > ${quendo_deb}/${arquivo}.gz
    DEPENDS ${quendo_deb}/${arquivo} VERBATIM)
  list(APPEND quendo_deb_gz ${quendo_deb}/${arquivo}.gz)
endforeach()
add_custom_target(pacote_docs ALL DEPENDS ${quendo_deb_gz})

set(quendo_docdir ${CMAKE_INSTALL_DATAROOTDIR}/doc)
install(FILES ${quendo_deb}/quendo/copyright ${quendo_deb}/changelog.Debian.gz
  DESTINATION ${quendo_docdir}/quendo COMPONENT quendo)
install(FILES ${quendo_deb}/quendo.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT quendo)
install(FILES ${quendo_deb}/quendo-demo/copyright ${quendo_deb}/changelog.Debian.gz ${quendo_deb}/README
  DESTINATION ${quendo_docdir}/quendo-demo COMPONENT demo)

include(CPack)
