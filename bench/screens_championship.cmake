# The championship screen reads the game's own texts, names and window definitions from Asset/.
target_compile_definitions(bench_screens_championship PRIVATE GAME_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
