# The lobby's windows read the game's own texts, names and window definitions from Asset/.
game_paths(bench_screens_lobby GAME_SOURCE_DIR "${PROJECT_SOURCE_DIR}")
