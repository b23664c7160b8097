# Installing Brivel as a desktop application (`cmake --install`, the standard directories) and
# its Debian package (CPack, scripts/package). Included from the top-level CMakeLists.txt after
# the `brivel` target exists.
include(GNUInstallDirs)

set(BRIVEL_APP_ID com.dalvo.brivel)
set(BRIVEL_HOMEPAGE "https://brivel.invalid"
  CACHE STRING "Project web address: the metadata's homepage and the base of its screenshots")
set(BRIVEL_MAINTAINER "Brivel developers <brivel@brivel.invalid>"
  CACHE STRING "Maintainer of the Debian package")

install(TARGETS brivel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

if(BRIVEL_BUILD_DESKTOP)
  set(BRIVEL_DATA_SOURCE ${CMAKE_SOURCE_DIR}/data)
  set(BRIVEL_DATA_BUILD ${CMAKE_BINARY_DIR}/data)

  # The icon: drawn once as SVG, rendered at the usual sizes of the icon theme at build time.
  find_program(BRIVEL_RSVG_CONVERT rsvg-convert REQUIRED)
  set(BRIVEL_ICON_SVG ${BRIVEL_DATA_SOURCE}/icons/${BRIVEL_APP_ID}.svg)
  set(BRIVEL_ICON_SIZES 16 22 24 32 48 64 128 256 512)
  set(BRIVEL_ICON_PNGS)
  foreach(size IN LISTS BRIVEL_ICON_SIZES)
    set(png ${BRIVEL_DATA_BUILD}/icons/${size}x${size}/${BRIVEL_APP_ID}.png)
    add_custom_command(OUTPUT ${png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${BRIVEL_DATA_BUILD}/icons/${size}x${size}
      COMMAND ${BRIVEL_RSVG_CONVERT} --width=${size} --height=${size} --output=${png}
        ${BRIVEL_ICON_SVG}
      DEPENDS ${BRIVEL_ICON_SVG}
      COMMENT "Rendering the icon at ${size} px"
      VERBATIM)
    list(APPEND BRIVEL_ICON_PNGS ${png})
    install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()

  # The Debian changelog of a native package and the manual page are installed compressed,
  # reproducibly (no name or time in the gzip header).
  find_program(BRIVEL_GZIP gzip REQUIRED)
  set(BRIVEL_GZIPPED)
  foreach(file changelog brivel.1)
    set(gz ${BRIVEL_DATA_BUILD}/${file}.gz)
    add_custom_command(OUTPUT ${gz}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${BRIVEL_DATA_BUILD}
      COMMAND sh -c "${BRIVEL_GZIP} -9nc '${BRIVEL_DATA_SOURCE}/${file}' > '${gz}'"
      DEPENDS ${BRIVEL_DATA_SOURCE}/${file}
      VERBATIM)
    list(APPEND BRIVEL_GZIPPED ${gz})
  endforeach()
  add_custom_target(brivel_desktop_data ALL DEPENDS ${BRIVEL_ICON_PNGS} ${BRIVEL_GZIPPED})
  # The window module embeds one of the rendered icons.
  add_dependencies(brivel_window brivel_desktop_data)

  configure_file(${BRIVEL_DATA_SOURCE}/${BRIVEL_APP_ID}.metainfo.xml.in
    ${BRIVEL_DATA_BUILD}/${BRIVEL_APP_ID}.metainfo.xml @ONLY)

  install(FILES ${BRIVEL_DATA_SOURCE}/${BRIVEL_APP_ID}.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${BRIVEL_ICON_SVG} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  install(FILES ${BRIVEL_DATA_BUILD}/${BRIVEL_APP_ID}.metainfo.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  install(FILES ${BRIVEL_DATA_SOURCE}/copyright ${BRIVEL_DATA_BUILD}/changelog.gz
    DESTINATION ${CMAKE_INSTALL_DOCDIR})
  install(FILES ${BRIVEL_DATA_BUILD}/brivel.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

# The Debian package: brivel_VERSION_ARCH.deb, installing into /usr.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME brivel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Brivel")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "personal challenges and tasks, kept on your own computer")
# The long description; CPack indents it and marks the empty line as Debian's control file wants.
set(CPACK_PACKAGE_DESCRIPTION "Brivel keeps recurring goals (daily, weekly or every few days,
over a calendar of periods marked as done) and one-off tasks with a due date
and a priority in one SQLite file of the user's data directory. It shows a
Today view, streaks, statistics with a compliance chart and an activity heat
map, sends a daily reminder notification, and exports and imports backup
files. Nothing leaves the computer except the check for a new version.

The interface is in Spanish.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${BRIVEL_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${BRIVEL_HOMEPAGE})
# The dependencies come from the shared libraries of the program and of the window module built
# into it (CPack's own computation would only see the program file): dpkg-shlibdeps on both, run
# when the package is made.
if(BRIVEL_BUILD_DESKTOP)
  set(BRIVEL_SHLIBDEPS_OBJECTS "$<TARGET_FILE:brivel>;${BRIVEL_WINDOW_MODULE}")
else()
  set(BRIVEL_SHLIBDEPS_OBJECTS "$<TARGET_FILE:brivel>")
endif()
file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/package_config.cmake CONTENT
  "set(BRIVEL_PACKAGE_OBJECTS \"${BRIVEL_SHLIBDEPS_OBJECTS}\")
set(BRIVEL_PACKAGE_WORK \"${CMAKE_BINARY_DIR}/shlibdeps\")
include(\"${CMAKE_SOURCE_DIR}/cmake/package_depends.cmake\")
")
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/package_config.cmake)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The views draw emoji (figure cards, streak badges) with a colour emoji font.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-color-emoji")
include(CPack)
