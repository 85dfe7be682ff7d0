# The font benchmark reads the fonts the build installs into the run directory.
target_compile_definitions(bench_${stem} PRIVATE GAME_RUN_DIR="${GAME_RUN_DIR}" GAME_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
