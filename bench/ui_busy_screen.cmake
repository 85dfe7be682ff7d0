# The busy screen runs in the scene manager's window manager; its textures are drawn by the
# interface texture tool, and the glow pass reads the engine's shader programs from the sources.
target_link_libraries(bench_ui_busy_screen PRIVATE engine ui_texture_tools)
game_paths(bench_ui_busy_screen GAME_SOURCE_DIR "${PROJECT_SOURCE_DIR}")
