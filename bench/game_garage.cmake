# The garage's benchmark builds the shipped cars from the run directory's resources, which the
# build makes first.
target_compile_definitions(bench_game_garage PRIVATE GAME_RUN_DIR="${GAME_RUN_DIR}")
add_dependencies(bench_game_garage resources car_resources)
