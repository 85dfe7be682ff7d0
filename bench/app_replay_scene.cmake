# The replay scene over the first course as the build makes it, read from the run directory's
# Resource/, with the sample car's pictures.
game_paths(bench_app_replay_scene GAME_RUN_DIR "${GAME_RUN_DIR}")
add_dependencies(bench_app_replay_scene resources course_textures car_resources)
