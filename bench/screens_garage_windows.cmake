# The cars and missions are read from the run directory's resources, which the build makes first.
game_paths(bench_screens_garage_windows GAME_RUN_DIR "${GAME_RUN_DIR}")
add_dependencies(bench_screens_garage_windows resources car_resources)
