# The conditions of the game's own data, read from the source tree.
target_compile_definitions(bench_game_conditions PRIVATE GAME_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
