# The podium as the build makes it, read from the run directory's Resource/.
target_compile_definitions(bench_scenes_reward_window PRIVATE GAME_RUN_DIR="${GAME_RUN_DIR}")
add_dependencies(bench_scenes_reward_window resources car_resources)
