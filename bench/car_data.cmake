# The sample car is read from Asset/Data.
game_paths(bench_car_data GAME_SOURCE_DIR "${PROJECT_SOURCE_DIR}")
# The sample car, the test road and the oval come from the car harnesses.
target_link_libraries(bench_car_data PRIVATE carsupport)
