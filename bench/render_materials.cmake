game_paths(bench_render_materials GAME_SOURCE_DIR "${PROJECT_SOURCE_DIR}")
