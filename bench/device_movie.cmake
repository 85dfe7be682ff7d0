# Movies are made here with the tools' encoder and converter; the AC3 fixture is the tests'.
target_link_libraries(bench_${stem} PRIVATE tools)
game_paths(bench_${stem} GAME_SOURCE_DIR "${PROJECT_SOURCE_DIR}")
