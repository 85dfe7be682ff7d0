# The car's materials and programs as the build makes them, read from the run directory's Resource/.
game_paths(bench_game_car_paint GAME_RUN_DIR "${GAME_RUN_DIR}")
add_dependencies(bench_game_car_paint resources car_resources)
