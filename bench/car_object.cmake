# The car object's benchmark reads the game's data and writes small toy exports with the course
# generator's writer.
target_link_libraries(bench_car_object PRIVATE course_tools)
target_compile_definitions(bench_car_object PRIVATE GAME_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
