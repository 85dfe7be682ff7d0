# The world pass lives in the engine's world library; the shaders are read from Asset/.
target_link_libraries(bench_engine_worldpass PRIVATE engine_world)
target_compile_definitions(bench_engine_worldpass PRIVATE GAME_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
