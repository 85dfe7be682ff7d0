# The mini-map of the first course as the build makes it, read from the run directory's Resource/.
game_paths(bench_scenes_hud_gpu GAME_RUN_DIR "${GAME_RUN_DIR}")
add_dependencies(bench_scenes_hud_gpu resources course_textures)
