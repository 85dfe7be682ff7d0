# The fonts come from the test support's resource folder; the loader needs the engine's device.
target_link_libraries(bench_ui_edit_anim PRIVATE render)
