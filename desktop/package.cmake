# The manual page, made from `skyrun --help` and `--version`, and the Debian package
# (tools/package builds it): library dependencies worked out from the binaries by
# dpkg-shlibdeps, everything under /usr.
find_program(SKYRUN_HELP2MAN help2man)
find_program(SKYRUN_GZIP gzip)
if(SKYRUN_HELP2MAN AND SKYRUN_GZIP)
  set(SKYRUN_MAN_PAGE ${CMAKE_BINARY_DIR}/man/skyrun.6.gz)
  add_custom_command(OUTPUT ${SKYRUN_MAN_PAGE}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    COMMAND ${SKYRUN_HELP2MAN} --no-info --section=6 --source=Skyrun
            "--name=arcade flying and driving mission game" --include=${CMAKE_SOURCE_DIR}/desktop/skyrun.h2m
            --output=${CMAKE_BINARY_DIR}/man/skyrun.6 $<TARGET_FILE:skyrun>
    COMMAND ${SKYRUN_GZIP} -9nf ${CMAKE_BINARY_DIR}/man/skyrun.6
    DEPENDS skyrun ${CMAKE_SOURCE_DIR}/desktop/skyrun.h2m
    COMMENT "Making the manual page from skyrun --help")
  add_custom_target(skyrun_man ALL DEPENDS ${SKYRUN_MAN_PAGE})
  install(FILES ${SKYRUN_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
endif()

# What a distribution's tools look for beside a package's files.
set(SKYRUN_CHANGELOG ${CMAKE_BINARY_DIR}/doc/changelog.gz)
add_custom_command(OUTPUT ${SKYRUN_CHANGELOG}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/doc
  COMMAND ${SKYRUN_GZIP} -9nc ${CMAKE_SOURCE_DIR}/desktop/changelog > ${SKYRUN_CHANGELOG}
  DEPENDS ${CMAKE_SOURCE_DIR}/desktop/changelog)
add_custom_target(skyrun_changelog ALL DEPENDS ${SKYRUN_CHANGELOG})
install(FILES ${CMAKE_SOURCE_DIR}/desktop/copyright ${SKYRUN_CHANGELOG} DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME skyrun)
set(CPACK_PACKAGE_VENDOR "Skyrun Games")
set(CPACK_PACKAGE_CONTACT "Skyrun Games <games@skyrungames.com>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "arcade flying and driving mission game")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Fly an aeroplane or a helicopter through rings and checkpoints and land,
drive cars and a truck to their destinations, hand over from one vehicle to
the next, or swim a diver to the goal, all against a 200-second countdown.
Finishing a level unlocks the next.

Keyboard, mouse and game controllers are supported, with keys and pad inputs
that can be moved; best times are kept per level, with a ghost of the best
play to race.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.skyrungames.com/")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Beyond the libraries: the UI font, and the GL the window loads through libepoxy.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, libgl1, libegl1")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libgl1-mesa-dri")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
include(CPack)

# The install rules and the data found beside an installed executable, in every test run.
if(SKYRUN_TESTS)
  add_test(NAME Install.APrefixInstallRunsOnItsOwnData COMMAND ${CMAKE_SOURCE_DIR}/tools/check_install ${CMAKE_BINARY_DIR})
endif()
