# The label benchmark reads the fonts the build installs into the run directory.
game_paths(bench_${stem} GAME_RUN_DIR "${GAME_RUN_DIR}" GAME_SOURCE_DIR "${PROJECT_SOURCE_DIR}")
