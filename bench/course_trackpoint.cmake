# The gates come from the first course's committed export.
game_paths(bench_course_trackpoint GAME_SOURCE_DIR "${PROJECT_SOURCE_DIR}")
