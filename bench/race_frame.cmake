# The race on the first course as the build makes it, read from the run directory's Resource/,
# with the sample car's pictures.
game_paths(bench_race_frame GAME_RUN_DIR "${GAME_RUN_DIR}")
add_dependencies(bench_race_frame resources course_textures car_resources)
