# The replay of the first course as the build makes it, read from the run directory's Resource/.
target_compile_definitions(bench_game_replay_player PRIVATE GAME_RUN_DIR="${GAME_RUN_DIR}")
add_dependencies(bench_game_replay_player resources course_textures)
