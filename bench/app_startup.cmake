# The start-up benchmark runs the built game and closes its window through Xlib.
pkg_check_modules(BENCH_X11 REQUIRED IMPORTED_TARGET x11)
target_sources(bench_app_startup PRIVATE ${PROJECT_SOURCE_DIR}/tests/app/ProcessWindow.cpp)
target_link_libraries(bench_app_startup PRIVATE PkgConfig::BENCH_X11)
target_compile_definitions(bench_app_startup PRIVATE TARVENNE_PATH="$<TARGET_FILE:tarvenne>" GAME_RUN_DIR="${GAME_RUN_DIR}")
add_dependencies(bench_app_startup tarvenne resources)
