# The first course as the build makes it, read from the run directory's Resource/.
game_paths(bench_course_load GAME_RUN_DIR "${GAME_RUN_DIR}")
add_dependencies(bench_course_load resources course_textures)
