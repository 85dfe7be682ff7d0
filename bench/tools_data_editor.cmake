# The data editor is a library of its own beside the tools'; course.g and type.g are read from Asset/.
target_link_libraries(bench_tools_data_editor PRIVATE dataeditor_tools engine)
game_paths(bench_tools_data_editor GAME_SOURCE_DIR "${PROJECT_SOURCE_DIR}")
