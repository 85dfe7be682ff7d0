# The conditions of the game's own data, read from the source tree.
game_paths(bench_game_conditions GAME_SOURCE_DIR "${PROJECT_SOURCE_DIR}")
