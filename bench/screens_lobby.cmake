# The lobby's windows read the game's own texts, names and window definitions from Asset/.
target_compile_definitions(bench_screens_lobby PRIVATE GAME_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
