# The model reads the surfaces and simulation settings of Asset/Data.
game_paths(bench_car_model GAME_SOURCE_DIR "${PROJECT_SOURCE_DIR}")
# The sample car, the test road and the oval come from the car harnesses.
target_link_libraries(bench_car_model PRIVATE carsupport)
