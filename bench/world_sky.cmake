# The sky "Sky/ClearNoon" as the build makes it, read from the run directory's Resource/.
game_paths(bench_world_sky GAME_RUN_DIR "${GAME_RUN_DIR}")
add_dependencies(bench_world_sky resources)
