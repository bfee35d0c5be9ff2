# Installation and the Debian packages (CPack's DEB generator, scripts/package):
#   tavo-pdv             component "terminal":   the program, its desktop entry,
#                        icon, full-screen autostart entry, the receipt
#                        printer's queue command and documentation
#   tavo-pdv-supervisor  component "supervisor": the release-code command
# Test programs, the test driver's counterpart and the central-service
# simulator are never installed.

include(GNUInstallDirs)

set(TAVO_PACKAGE_CONTACT "Tavo <suporte@tavo.com.br>")
set(tavo_packaging ${PROJECT_SOURCE_DIR}/packaging)

install(TARGETS tavo-pdv RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT terminal)
install(FILES ${tavo_packaging}/tavo-pdv.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT terminal)
install(FILES ${tavo_packaging}/tavo-pdv.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT terminal)
# Copied to ~/.config/autostart by the technician to start the terminal full
# screen at login (docs/installing.md).
install(FILES ${tavo_packaging}/tavo-pdv-autostart.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/tavo-pdv COMPONENT terminal)
# The receipt printer's queue (docs/installing.md, "The receipt printer").
install(PROGRAMS ${PROJECT_SOURCE_DIR}/scripts/print-queue
        DESTINATION ${CMAKE_INSTALL_SBINDIR} RENAME tavo-pdv-print-queue COMPONENT terminal)
# Signed updates (docs/updates.md): the helper pkexec runs as root, its
# policy, and the public key the helper checks packages with, the one the
# program was built with. A build without a key ships none: its helper
# refuses every update, as the program does.
install(PROGRAMS ${tavo_packaging}/tavo-pdv-install-update
        DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/tavo-pdv COMPONENT terminal)
install(FILES ${tavo_packaging}/br.com.tavo.pdv.install-update.policy
        DESTINATION ${CMAKE_INSTALL_DATADIR}/polkit-1/actions COMPONENT terminal)
if(TAVO_UPDATE_KEY_FILE)
  install(FILES ${TAVO_UPDATE_KEY_FILE} DESTINATION ${CMAKE_INSTALL_DATADIR}/tavo-pdv
          RENAME update-signing.pub.pem COMPONENT terminal)
endif()
install(FILES ${PROJECT_SOURCE_DIR}/docs/installing.md ${PROJECT_SOURCE_DIR}/docs/updates.md
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tavo-pdv COMPONENT terminal)

install(TARGETS tavo-release-code RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT supervisor)

# Manual pages, compressed as the packages carry them.
foreach(page tavo-pdv.1:terminal tavo-pdv-print-queue.8:terminal tavo-release-code.1:supervisor)
  string(REPLACE ":" ";" page "${page}")
  list(GET page 0 name)
  list(GET page 1 component)
  string(REGEX REPLACE ".*\\." "" section "${name}")
  set(compressed ${PROJECT_BINARY_DIR}/packaging/man/${name}.gz)
  file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/packaging/man)
  execute_process(COMMAND gzip -9n -c ${tavo_packaging}/man/${name}
                  OUTPUT_FILE ${compressed} RESULT_VARIABLE gzipped)
  if(NOT gzipped EQUAL 0)
    message(FATAL_ERROR "gzip could not compress ${name}")
  endif()
  install(FILES ${compressed} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section} COMPONENT ${component})
endforeach()

# Each package carries its copyright file and a compressed change log.
string(TIMESTAMP tavo_changelog_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
foreach(package tavo-pdv tavo-pdv-supervisor)
  if(package STREQUAL "tavo-pdv")
    set(component terminal)
  else()
    set(component supervisor)
  endif()
  set(changelog ${PROJECT_BINARY_DIR}/packaging/${package}/changelog)
  file(WRITE ${changelog}
    "${package} (${PROJECT_VERSION}) stable; urgency=medium\n\n"
    "  * Release ${PROJECT_VERSION}.\n\n"
    " -- ${TAVO_PACKAGE_CONTACT}  ${tavo_changelog_date}\n")
  execute_process(COMMAND gzip -9nf ${changelog} RESULT_VARIABLE gzipped)
  if(NOT gzipped EQUAL 0)
    message(FATAL_ERROR "gzip could not compress ${changelog}")
  endif()
  install(FILES ${changelog}.gz ${tavo_packaging}/copyright
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${component})
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tavo-pdv)
set(CPACK_PACKAGE_VENDOR Tavo)
set(CPACK_PACKAGE_CONTACT "${TAVO_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENTS_ALL terminal supervisor)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Libraries from the binaries; what the program needs beyond them per package.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_TERMINAL_PACKAGE_NAME tavo-pdv)
set(CPACK_DEBIAN_TERMINAL_PACKAGE_SECTION misc)
# The printouts' fonts and the print system's commands; the scheduler and the
# venue database's driver (box offices only) come along unless refused; the
# PDF printer only serves a demonstration.
# openssl, dpkg and apt serve the update helper; pkexec starts it.
set(CPACK_DEBIAN_TERMINAL_PACKAGE_DEPENDS "cups-client, fonts-liberation, openssl")
set(CPACK_DEBIAN_TERMINAL_PACKAGE_RECOMMENDS "cups, libqt6sql6-ibase, pkexec")
set(CPACK_DEBIAN_TERMINAL_PACKAGE_SUGGESTS "printer-driver-cups-pdf")
set(CPACK_DEBIAN_TERMINAL_DESCRIPTION
  "Tavo PDV box-office point of sale terminal\n"
  "Touch-screen point of sale for event tickets: sells and prints tickets on\n"
  "a receipt printer, keeps working offline and sends its sales to the Tavo\n"
  "central service. Box offices also read the venue's Firebird database.")
set(CPACK_DEBIAN_SUPERVISOR_PACKAGE_NAME tavo-pdv-supervisor)
set(CPACK_DEBIAN_SUPERVISOR_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_SUPERVISOR_DESCRIPTION
  "Tavo PDV supervisor's release-code command\n"
  "Prints the release code of a day, the supervisor's password that every\n"
  "Tavo PDV terminal asks for its settings and reprints on that day.")
string(REPLACE ";" "" CPACK_DEBIAN_TERMINAL_DESCRIPTION "${CPACK_DEBIAN_TERMINAL_DESCRIPTION}")
string(REPLACE ";" "" CPACK_DEBIAN_SUPERVISOR_DESCRIPTION "${CPACK_DEBIAN_SUPERVISOR_DESCRIPTION}")
include(CPack)
