# The licence test on the first course as the build makes it, read from the run directory's Resource/.
game_paths(bench_scenes_license GAME_RUN_DIR "${GAME_RUN_DIR}")
add_dependencies(bench_scenes_license resources course_textures)
