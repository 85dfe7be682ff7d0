# The community and agency windows read the game's own texts and window definitions from Asset/.
target_compile_definitions(bench_screens_community PRIVATE GAME_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
