# The community and agency windows read the game's own texts and window definitions from Asset/.
game_paths(bench_screens_community GAME_SOURCE_DIR "${PROJECT_SOURCE_DIR}")
