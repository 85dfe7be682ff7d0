# The interface textures are drawn by the tool's own code into the benchmark's folder.
target_link_libraries(bench_ui_drawables PRIVATE ui_texture_tools)
