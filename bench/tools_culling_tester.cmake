# The tester lives in the data editor's library; the shaders are read from Asset/.
target_link_libraries(bench_tools_culling_tester PRIVATE dataeditor_tools engine)
game_paths(bench_tools_culling_tester GAME_SOURCE_DIR "${PROJECT_SOURCE_DIR}")
