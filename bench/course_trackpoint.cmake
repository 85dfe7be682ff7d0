# The gates come from the first course's committed export.
target_compile_definitions(bench_course_trackpoint PRIVATE GAME_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
