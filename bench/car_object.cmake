# The car object's benchmark reads the game's data and writes small toy exports with the course
# generator's writer.
target_link_libraries(bench_car_object PRIVATE course_tools)
game_paths(bench_car_object GAME_SOURCE_DIR "${PROJECT_SOURCE_DIR}")
# The shipped sample car is read from the run directory's resources, which the build makes first.
game_paths(bench_car_object GAME_RUN_DIR "${GAME_RUN_DIR}")
add_dependencies(bench_car_object resources car_resources)
# The sample car, the test road and the oval come from the car harnesses.
target_link_libraries(bench_car_object PRIVATE carsupport)
