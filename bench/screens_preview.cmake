# The stage and the car are read from the run directory's resources, which the build makes first.
game_paths(bench_screens_preview GAME_RUN_DIR "${GAME_RUN_DIR}")
add_dependencies(bench_screens_preview resources car_resources)
