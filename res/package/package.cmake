# The Debian package's own files and the settings file of every installation.
#
# config.ini lives with the system's configuration (/etc/kelvarin, /etc/opt/kelvarin under /opt,
# <prefix>/etc/kelvarin elsewhere); the program finds it through a link beside its real
# executable, where it reads config.ini. The link is absolute, as links from one top-level folder
# to another are in Debian: it leads to the system's configuration in a chroot too. In the package it is a configuration file (conffile):
# remove keeps it, purge removes it, and an upgrade keeps the administrator's edits. Installing
# with `cmake --install` keeps an existing one too.

set(KELVARIN_CONFIG_INI "${CMAKE_CURRENT_LIST_DIR}/config.ini" CACHE FILEPATH
    "The config.ini installed with the program (a publisher's own settings)")

if(CPACK_INSTALL_PREFIX STREQUAL "/opt")
  set(KELVARIN_ETC_DIR /etc/opt/kelvarin)
else()
  set(KELVARIN_ETC_DIR /etc/kelvarin)
endif()
set(KELVARIN_APP_CONFIG ${CPACK_INSTALL_PREFIX}/${KELVARIN_INSTALL_APPDIR}/config.ini)

# The configuration folder and the link are known only at install time, with the prefix.
set(KELVARIN_CONFIG_LINK ${CMAKE_CURRENT_BINARY_DIR}/config-link/config.ini)
install(CODE "
  if(CMAKE_INSTALL_PREFIX STREQUAL \"/usr\")
    set(etc_dir /etc/kelvarin)
  elseif(CMAKE_INSTALL_PREFIX STREQUAL \"/opt\")
    set(etc_dir /etc/opt/kelvarin)
  else()
    set(etc_dir \"\${CMAKE_INSTALL_PREFIX}/etc/kelvarin\")
  endif()
  set(app_dir \"\${CMAKE_INSTALL_PREFIX}/${KELVARIN_INSTALL_APPDIR}\")
  if(EXISTS \"\$ENV{DESTDIR}\${etc_dir}/config.ini\")
    message(STATUS \"Kept: \$ENV{DESTDIR}\${etc_dir}/config.ini\")
  else()
    file(INSTALL \"${KELVARIN_CONFIG_INI}\" DESTINATION \"\${etc_dir}\" RENAME config.ini)
  endif()
  if(EXISTS \"\$ENV{DESTDIR}\${app_dir}/config.ini\" AND
     NOT IS_SYMLINK \"\$ENV{DESTDIR}\${app_dir}/config.ini\")
    message(STATUS \"Left as it is, read instead of \${etc_dir}/config.ini: \"
                   \"\$ENV{DESTDIR}\${app_dir}/config.ini\")
  else()
    file(REMOVE \"${KELVARIN_CONFIG_LINK}\")
    file(MAKE_DIRECTORY \"${CMAKE_CURRENT_BINARY_DIR}/config-link\")
    file(CREATE_LINK \"\${etc_dir}/config.ini\" \"${KELVARIN_CONFIG_LINK}\" SYMBOLIC)
    file(INSTALL \"${KELVARIN_CONFIG_LINK}\" DESTINATION \"\${app_dir}\")
  endif()")

# Documentation as Debian's policy asks for it: the copyright file, the changelog and a manual
# page, compressed with gzip -9n (no name, no time stamp, so every build gives the same bytes).
find_program(GZIP gzip REQUIRED)
execute_process(COMMAND date -u -R -d "${KELVARIN_RELEASE_DATE}"
                OUTPUT_VARIABLE KELVARIN_CHANGELOG_DATE OUTPUT_STRIP_TRAILING_WHITESPACE)
set(package_dir ${CMAKE_CURRENT_BINARY_DIR}/package)
configure_file(${CMAKE_CURRENT_LIST_DIR}/copyright.in ${package_dir}/copyright @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/changelog.in ${package_dir}/changelog @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/kelvarin.6.in ${package_dir}/kelvarin.6 @ONLY)
foreach(name changelog kelvarin.6)
  add_custom_command(OUTPUT ${package_dir}/${name}.gz
                     COMMAND sh -c "\"$0\" -9nc \"$1\" > \"$1.gz\"" ${GZIP} ${name}
                     DEPENDS ${package_dir}/${name}
                     WORKING_DIRECTORY ${package_dir}
                     VERBATIM)
endforeach()
add_custom_target(kelvarin_package_docs ALL
                  DEPENDS ${package_dir}/changelog.gz ${package_dir}/kelvarin.6.gz)
install(FILES ${package_dir}/copyright ${package_dir}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${package_dir}/kelvarin.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

# The maintainer scripts and the list of configuration files.
configure_file(${CMAKE_CURRENT_LIST_DIR}/preinst.in ${package_dir}/control/preinst @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/postrm.in ${package_dir}/control/postrm @ONLY)
file(WRITE ${package_dir}/control/conffiles "${KELVARIN_ETC_DIR}/config.ini\n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    ${package_dir}/control/preinst ${package_dir}/control/postrm
    ${package_dir}/control/conffiles)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
