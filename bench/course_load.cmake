# The first course as the build makes it, read from the run directory's Resource/.
target_compile_definitions(bench_course_load PRIVATE GAME_RUN_DIR="${GAME_RUN_DIR}")
add_dependencies(bench_course_load resources course_textures)
