# The window runtime: SDL2 window, input and sound, OpenGL 3.3 through libepoxy, and Dear
# ImGui. Without these packages the game still builds, headless only.
pkg_check_modules(SKYRUN_SDL2 IMPORTED_TARGET sdl2)
pkg_check_modules(SKYRUN_EPOXY IMPORTED_TARGET epoxy)
pkg_check_modules(SKYRUN_IMGUI IMPORTED_TARGET imgui)
find_path(SKYRUN_IMGUI_BACKENDS imgui_impl_sdl.h PATHS ${SKYRUN_IMGUI_INCLUDE_DIRS} PATH_SUFFIXES backends NO_DEFAULT_PATH)

if(NOT SKYRUN_SDL2_FOUND OR NOT SKYRUN_EPOXY_FOUND OR NOT SKYRUN_IMGUI_FOUND
   OR NOT SKYRUN_IMGUI_BACKENDS)
  message(STATUS "skyrun: SDL2, libepoxy or Dear ImGui (with its backends) missing: headless build only")
  return()
endif()

# The game's sounds, made at build time into the build tree.
add_executable(skyrun_make_sounds ${CMAKE_SOURCE_DIR}/tools/make_sounds.cpp)
set(SKYRUN_SOUNDS_DIR ${CMAKE_BINARY_DIR}/assets/sounds)
set(SKYRUN_SOUND_FILES)
foreach(s button_click engine theme explosion splash music_menu car_engine truck_engine tyre_skid diver_swim bubbles
          ring_chime checkpoint_chime pickup handover level_complete game_over)
  list(APPEND SKYRUN_SOUND_FILES ${SKYRUN_SOUNDS_DIR}/${s}.wav)
endforeach()
add_custom_command(OUTPUT ${SKYRUN_SOUND_FILES}
  COMMAND skyrun_make_sounds ${SKYRUN_SOUNDS_DIR}
  DEPENDS skyrun_make_sounds
  COMMENT "Making the game's sounds")
add_custom_target(skyrun_sounds ALL DEPENDS ${SKYRUN_SOUND_FILES})

# Compiled once, position-independent: linked into the render tests and benchmarks, and
# into the window module the executable loads only when it opens a window.
add_library(skyrun_render_objects OBJECT ${SKYRUN_RENDER_SOURCES})
set_target_properties(skyrun_render_objects PROPERTIES POSITION_INDEPENDENT_CODE ON)
target_include_directories(skyrun_render_objects SYSTEM PRIVATE ${SKYRUN_IMGUI_BACKENDS})
target_include_directories(skyrun_render_objects PRIVATE
  $<TARGET_PROPERTY:skyrun_deps,INTERFACE_INCLUDE_DIRECTORIES>)
target_include_directories(skyrun_render_objects SYSTEM PRIVATE
  $<TARGET_PROPERTY:skyrun_deps,INTERFACE_SYSTEM_INCLUDE_DIRECTORIES>)
target_compile_definitions(skyrun_render_objects PRIVATE SKYRUN_BUILD_SOUNDS_DIR="${SKYRUN_SOUNDS_DIR}"
  $<TARGET_PROPERTY:skyrun_deps,INTERFACE_COMPILE_DEFINITIONS>)
target_link_libraries(skyrun_render_objects PRIVATE nlohmann_json::nlohmann_json glm::glm
  PkgConfig::SKYRUN_IMGUI PkgConfig::SKYRUN_SDL2 PkgConfig::SKYRUN_EPOXY)
add_dependencies(skyrun_render_objects skyrun_sounds)

add_library(skyrun_render STATIC $<TARGET_OBJECTS:skyrun_render_objects>)
target_link_libraries(skyrun_render PUBLIC skyrun_runner
  PRIVATE PkgConfig::SKYRUN_IMGUI PkgConfig::SKYRUN_SDL2 PkgConfig::SKYRUN_EPOXY ${CMAKE_DL_LIBS})

# The window module: SDL, GL and ImGui with everything they pull in stay out of a headless
# run. Its calls into the engine and the game are met by the executable that loads it.
add_library(skyrun_window MODULE $<TARGET_OBJECTS:skyrun_render_objects>)
set_target_properties(skyrun_window PROPERTIES PREFIX "" OUTPUT_NAME "skyrun_window"
  LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
target_link_libraries(skyrun_window PRIVATE PkgConfig::SKYRUN_IMGUI PkgConfig::SKYRUN_SDL2 PkgConfig::SKYRUN_EPOXY
  ${CMAKE_DL_LIBS})

# The render tests and benchmarks drive the runtime in-process; their targets are made
# later in the tree, so they are linked once the whole project has been read.
function(skyrun_link_render_users)
  foreach(t tests_render)
    if(TARGET ${t})
      # The controller tests attach SDL's virtual game controllers themselves; the layout
      # tests measure text with the window's fonts.
      target_link_libraries(${t} PRIVATE skyrun_render PkgConfig::SKYRUN_SDL2 PkgConfig::SKYRUN_IMGUI)
      target_compile_definitions(${t} PRIVATE SKYRUN_HAVE_WINDOW=1
        SKYRUN_BUILD_SOUNDS_DIR_FOR_TESTS="${SKYRUN_SOUNDS_DIR}")
    endif()
  endforeach()
  file(GLOB render_benches ${CMAKE_SOURCE_DIR}/bench/render_*.cpp)
  foreach(src ${render_benches})
    get_filename_component(name ${src} NAME_WE)
    if(TARGET bench_${name})
      target_link_libraries(bench_${name} PRIVATE skyrun_render)
    endif()
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL skyrun_link_render_users)
