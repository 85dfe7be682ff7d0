# The course is cooked through the program's own memory stream.
target_link_libraries(bench_platform_physics PRIVATE render)
