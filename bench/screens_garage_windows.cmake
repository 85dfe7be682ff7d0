# The cars and missions are read from the run directory's resources, which the build makes first.
target_compile_definitions(bench_screens_garage_windows PRIVATE GAME_RUN_DIR="${GAME_RUN_DIR}")
add_dependencies(bench_screens_garage_windows resources car_resources)
