# The tables are read against the game's own source data.
game_paths(${target} GAME_SOURCE_DIR "${PROJECT_SOURCE_DIR}")
