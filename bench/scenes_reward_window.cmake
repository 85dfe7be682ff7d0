# The podium as the build makes it, read from the run directory's Resource/.
game_paths(bench_scenes_reward_window GAME_RUN_DIR "${GAME_RUN_DIR}")
add_dependencies(bench_scenes_reward_window resources car_resources)
