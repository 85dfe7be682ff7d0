# The world pass lives in the world library; the shaders are read from Asset/.
target_link_libraries(bench_world_pass PRIVATE world)
target_compile_definitions(bench_world_pass PRIVATE GAME_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
