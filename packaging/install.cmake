# What `cmake --install` puts in place: the program, its manual page, the desktop entry
# and icon, the systemd units, the tmpfiles.d and logrotate entries and an example
# configuration. Paths are relative to the install prefix unless they are absolute.
include(GNUInstallDirs)

set(QUORVEL_SYSTEM_HOME "/var/lib/quorvel" CACHE PATH
    "Home directory of the installed program, used by the launcher and the service")
set(QUORVEL_RSYNC "/usr/bin/rsync" CACHE FILEPATH "The system's rsync, linked into the system home")
set(QUORVEL_XVFB_RUN "/usr/bin/xvfb-run" CACHE FILEPATH "xvfb-run, which gives the service a display")
set(QUORVEL_SYSTEMD_UNIT_DIR "lib/systemd/system" CACHE PATH "Where the systemd units go")
set(QUORVEL_TMPFILES_DIR "lib/tmpfiles.d" CACHE PATH "Where the tmpfiles.d entry goes")
# Relative, like the rest, so that `cmake --install --prefix` stages everything below one
# folder; a package built for /usr gives /etc/logrotate.d.
set(QUORVEL_LOGROTATE_DIR "${CMAKE_INSTALL_SYSCONFDIR}/logrotate.d" CACHE PATH
    "Where the logrotate entry goes")

# Paths as the installed files name them.
foreach(dir QUORVEL_TMPFILES_DIR QUORVEL_LOGROTATE_DIR)
  if(IS_ABSOLUTE "${${dir}}")
    set(${dir}_FULL "${${dir}}")
  else()
    set(${dir}_FULL "${CMAKE_INSTALL_PREFIX}/${${dir}}")
  endif()
endforeach()
set(QUORVEL_TMPFILES_FILE "${QUORVEL_TMPFILES_DIR_FULL}/quorvel.conf")
set(QUORVEL_LOGROTATE_FILE "${QUORVEL_LOGROTATE_DIR_FULL}/quorvel")
set(QUORVEL_EXAMPLE_CONFIG "${CMAKE_INSTALL_FULL_DOCDIR}/examples/config.txt")
# The manual page's date: SOURCE_DATE_EPOCH when set (the package build sets it to the
# last commit's time, so that two builds of one commit agree), else today.
string(TIMESTAMP QUORVEL_MANUAL_DATE "%Y-%m-%d" UTC)

set(generated ${CMAKE_BINARY_DIR}/packaging)
configure_file(packaging/quorvel.1.in ${generated}/quorvel.1 @ONLY)
configure_file(packaging/quorvel.desktop.in ${generated}/quorvel.desktop @ONLY)
configure_file(packaging/quorvel.service.in ${generated}/quorvel.service @ONLY)
configure_file(packaging/quorvel.tmpfiles.in ${generated}/quorvel.conf @ONLY)
configure_file(packaging/quorvel.logrotate.in ${generated}/quorvel.logrotate @ONLY)

install(TARGETS quorvel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${generated}/quorvel.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${generated}/quorvel.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES data/quorvel.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps)
install(FILES ${generated}/quorvel.service packaging/quorvel.timer
        DESTINATION ${QUORVEL_SYSTEMD_UNIT_DIR})
install(FILES ${generated}/quorvel.conf DESTINATION ${QUORVEL_TMPFILES_DIR})
install(FILES ${generated}/quorvel.logrotate DESTINATION ${QUORVEL_LOGROTATE_DIR} RENAME quorvel)
install(FILES packaging/config.txt.example DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples
        RENAME config.txt)
