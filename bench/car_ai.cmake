# The AI benchmark reads the game's data (surfaces) from the source tree.
game_paths(bench_car_ai GAME_SOURCE_DIR "${PROJECT_SOURCE_DIR}")
# The sample car, the test road and the oval come from the car harnesses.
target_link_libraries(bench_car_ai PRIVATE carsupport)
