# The car is read from the run directory's resources, which the build makes first.
game_paths(bench_game_caricon GAME_RUN_DIR "${GAME_RUN_DIR}")
add_dependencies(bench_game_caricon resources car_resources)
