# The game as the desktop sees it: the menu entry, the AppStream metainfo and the icon in
# the hicolor theme at every size, drawn by tools/make_icons from the window's own icon.
set(SKYRUN_APP_ID com.skyrungames.skyrun)

add_executable(skyrun_make_icons ${CMAKE_SOURCE_DIR}/tools/make_icons.cpp
  ${CMAKE_SOURCE_DIR}/engine/render/window_icon.cpp)
target_include_directories(skyrun_make_icons PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(skyrun_make_icons PRIVATE PkgConfig::LIBPNG)

set(SKYRUN_ICONS_DIR ${CMAKE_BINARY_DIR}/icons/hicolor)
set(SKYRUN_ICON_FILES)
foreach(n 16 22 24 32 48 64 128 256 512)
  list(APPEND SKYRUN_ICON_FILES ${SKYRUN_ICONS_DIR}/${n}x${n}/apps/${SKYRUN_APP_ID}.png)
endforeach()
add_custom_command(OUTPUT ${SKYRUN_ICON_FILES}
  COMMAND skyrun_make_icons ${SKYRUN_ICONS_DIR} ${SKYRUN_APP_ID}
  DEPENDS skyrun_make_icons
  COMMENT "Drawing the game's icons")
add_custom_target(skyrun_icons ALL DEPENDS ${SKYRUN_ICON_FILES})

install(DIRECTORY ${SKYRUN_ICONS_DIR} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
install(FILES ${CMAKE_SOURCE_DIR}/desktop/${SKYRUN_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/desktop/${SKYRUN_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The entry and the metainfo pass their validators without a warning (appstreamcli offline:
# the screenshots' host is not asked).
if(SKYRUN_TESTS)
  find_program(SKYRUN_DESKTOP_FILE_VALIDATE desktop-file-validate)
  find_program(SKYRUN_APPSTREAMCLI appstreamcli)
  if(SKYRUN_DESKTOP_FILE_VALIDATE)
    add_test(NAME Desktop.EntryValidates
      COMMAND ${SKYRUN_DESKTOP_FILE_VALIDATE} ${CMAKE_SOURCE_DIR}/desktop/${SKYRUN_APP_ID}.desktop)
    set_tests_properties(Desktop.EntryValidates PROPERTIES FAIL_REGULAR_EXPRESSION "error|warning|hint")
  endif()
  if(SKYRUN_APPSTREAMCLI)
    add_test(NAME Desktop.MetainfoValidates
      COMMAND ${SKYRUN_APPSTREAMCLI} validate --pedantic --no-net ${CMAKE_SOURCE_DIR}/desktop/${SKYRUN_APP_ID}.metainfo.xml)
    set_tests_properties(Desktop.MetainfoValidates PROPERTIES FAIL_REGULAR_EXPRESSION "^[EWIP]: |\n[EWIP]: ")
  endif()
endif()
