target_compile_definitions(bench_render_materials PRIVATE GAME_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
