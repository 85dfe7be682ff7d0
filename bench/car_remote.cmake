# The sample car and the test road come from the car harnesses; the car's surfaces from the
# source tree's data.
game_paths(bench_car_remote GAME_SOURCE_DIR "${PROJECT_SOURCE_DIR}")
target_link_libraries(bench_car_remote PRIVATE carsupport)
