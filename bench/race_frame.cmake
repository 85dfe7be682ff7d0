# The race on the first course as the build makes it, read from the run directory's Resource/,
# with the sample car's pictures.
target_compile_definitions(bench_race_frame PRIVATE GAME_RUN_DIR="${GAME_RUN_DIR}")
add_dependencies(bench_race_frame resources course_textures car_resources)
