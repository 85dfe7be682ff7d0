# The tables are read against the game's own source data.
target_compile_definitions(${target} PRIVATE GAME_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
