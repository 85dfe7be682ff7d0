# The AI benchmark reads the game's data (surfaces) from the source tree.
target_compile_definitions(bench_car_ai PRIVATE GAME_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
