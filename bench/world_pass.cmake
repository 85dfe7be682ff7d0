# The world pass lives in the world library; the shaders are read from Asset/.
target_link_libraries(bench_world_pass PRIVATE world)
game_paths(bench_world_pass GAME_SOURCE_DIR "${PROJECT_SOURCE_DIR}")
