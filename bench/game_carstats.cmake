# The cars are read from the run directory's resources, which the build makes first.
target_compile_definitions(bench_game_carstats PRIVATE GAME_RUN_DIR="${GAME_RUN_DIR}")
add_dependencies(bench_game_carstats resources car_resources)
