# The start-up benchmark runs the built game and closes its window through Xlib.
pkg_check_modules(BENCH_X11 REQUIRED IMPORTED_TARGET x11 xtst)
target_sources(bench_app_startup PRIVATE ${PROJECT_SOURCE_DIR}/tests/app/ProcessWindow.cpp)
target_link_libraries(bench_app_startup PRIVATE PkgConfig::BENCH_X11)
game_paths(bench_app_startup TARVENNE_PATH "$<TARGET_FILE:tarvenne>" GAME_RUN_DIR "${GAME_RUN_DIR}")
add_dependencies(bench_app_startup tarvenne resources)

# The bare program the game's start-up is set beside: an SDL2 window with a GL context, cleared
# and swapped once.
pkg_check_modules(BENCH_SDL2 REQUIRED IMPORTED_TARGET sdl2)
find_package(OpenGL REQUIRED)
add_executable(bench_bare_window ${CMAKE_CURRENT_SOURCE_DIR}/support/BareWindow.cpp)
target_link_libraries(bench_bare_window PRIVATE PkgConfig::BENCH_SDL2 OpenGL::GL)
game_paths(bench_app_startup BARE_WINDOW_PATH "$<TARGET_FILE:bench_bare_window>")
add_dependencies(bench_app_startup bench_bare_window)

# The start with a profile makes its player with the profile tool.
game_paths(bench_app_startup PROFILE_TOOL_PATH "$<TARGET_FILE:profile>")
add_dependencies(bench_app_startup profile)
