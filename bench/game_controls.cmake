# The controls' benchmark attaches SDL virtual joysticks and reads the game's default bindings.
pkg_check_modules(BENCH_SDL2 REQUIRED IMPORTED_TARGET sdl2)
target_link_libraries(bench_game_controls PRIVATE PkgConfig::BENCH_SDL2)
game_paths(bench_game_controls GAME_SOURCE_DIR "${PROJECT_SOURCE_DIR}")
# The sample car, the test road and the oval come from the car harnesses.
target_link_libraries(bench_game_controls PRIVATE carsupport)
