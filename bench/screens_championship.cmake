# The championship screen reads the game's own texts, names and window definitions from Asset/.
game_paths(bench_screens_championship GAME_SOURCE_DIR "${PROJECT_SOURCE_DIR}")
