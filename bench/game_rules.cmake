# The game's own data (Asset/) is read from the source tree.
game_paths(bench_${stem} GAME_SOURCE_DIR "${PROJECT_SOURCE_DIR}")
