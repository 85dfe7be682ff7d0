# The AI benchmark reads the game's data (surfaces) from the source tree.
target_compile_definitions(bench_car_ai PRIVATE GAME_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
# The sample car, the test road and the oval come from the car harnesses.
target_link_libraries(bench_car_ai PRIVATE carsupport)
