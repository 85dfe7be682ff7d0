# The garage's benchmark builds the shipped cars from the run directory's resources, which the
# build makes first.
game_paths(bench_game_garage GAME_RUN_DIR "${GAME_RUN_DIR}")
add_dependencies(bench_game_garage resources car_resources)
