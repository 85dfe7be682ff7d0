# The cars are read from the run directory's resources, which the build makes first.
game_paths(bench_game_carstats GAME_RUN_DIR "${GAME_RUN_DIR}")
add_dependencies(bench_game_carstats resources car_resources)
