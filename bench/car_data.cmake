# The sample car is read from Asset/Data.
target_compile_definitions(bench_car_data PRIVATE GAME_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
