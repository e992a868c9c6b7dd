# Installation layout and the Debian package.
include(GNUInstallDirs)

set(TROLVIN_APP_ID de.trolvin.Trolvin)

install(TARGETS trolvin RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS trolvin_shell trolvin_serve trolvin_links trolvin_http_links LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/trolvin)
# `trolvin serve` as a systemd user unit, not enabled by default: systemctl --user enable --now trolvin-serve
install(FILES data/trolvin-serve.service DESTINATION lib/systemd/user)
install(FILES data/${TROLVIN_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES data/${TROLVIN_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# The background monitor as a systemd user unit, not enabled: "Im Hintergrund
# mitschreiben" (set_monitor_service) enables it.
install(FILES data/trolvin-monitor.service DESTINATION lib/systemd/user)
install(FILES data/icons/trolvin.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 16 24 32 48 64 128 256 512)
  install(FILES data/icons/hicolor/${size}x${size}/apps/trolvin.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME trolvin)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Trolvin")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Inventory of 3D-printer filament")
set(CPACK_PACKAGE_DESCRIPTION
    "Keeps the spools you own, their fill levels, storage places and stock, with a built-in\ncatalogue of filament templates and backups of the database.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Trolvin developers <dev@trolvin.invalid>")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# libzip is loaded only when a 3MF is read, so the package's library scan does not
# see it: its Debian package is named from the soname (libzip.so.4 → libzip4).
string(REGEX REPLACE "^lib(.+)\\.so\\.([0-9]+)$" "lib\\1\\2" TROLVIN_LIBZIP_PACKAGE "${TROLVIN_LIBZIP_FILE_NAME}")
# GnuTLS is loaded the same way, for the server's certificate; the server's TLS
# comes from GLib's networking module, which no library scan sees either.
# The page's base font is Inter: installed, it is found at once, where each family
# of the page's list that is missing costs the first frame a font lookup.
string(REGEX REPLACE "^lib(.+)\\.so\\.([0-9]+)$" "lib\\1\\2" TROLVIN_GNUTLS_PACKAGE "${TROLVIN_GNUTLS_FILE_NAME}")
# libcurl is loaded the same way, by the printers' links at a job's first file.
string(REGEX REPLACE "^lib(.+)\\.so\\.([0-9]+)$" "lib\\1\\2" TROLVIN_LIBCURL_PACKAGE "${TROLVIN_LIBCURL_FILE_NAME}")
# ICU's common library is loaded the same way, at the first look at a character;
# Debian packages it as libicuNN (libicuuc.so.72 → libicu72).
string(REGEX REPLACE "^libicuuc\\.so\\.([0-9]+)$" "libicu\\1" TROLVIN_ICU_PACKAGE "${TROLVIN_ICUUC_FILE_NAME}")
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "${TROLVIN_LIBZIP_PACKAGE} (>= ${LIBZIP_VERSION}), ${TROLVIN_GNUTLS_PACKAGE}, ${TROLVIN_LIBCURL_PACKAGE}, ${TROLVIN_ICU_PACKAGE}, glib-networking, fonts-inter")
include(CPack)
