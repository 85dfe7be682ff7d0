# The replay of the first course as the build makes it, read from the run directory's Resource/.
game_paths(bench_game_replay_player GAME_RUN_DIR "${GAME_RUN_DIR}")
add_dependencies(bench_game_replay_player resources course_textures)
