# The game's own data (Asset/) is read from the source tree.
target_compile_definitions(bench_${stem} PRIVATE GAME_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
