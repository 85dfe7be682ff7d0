# The race on the first course as the build makes it, read from the run directory's Resource/.
game_paths(bench_race_step GAME_RUN_DIR "${GAME_RUN_DIR}")
add_dependencies(bench_race_step resources course_textures)
