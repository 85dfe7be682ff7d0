# The car's data and decal pictures are read from the run directory's resources, which the build
# makes first.
target_compile_definitions(bench_game_decals PRIVATE GAME_RUN_DIR="${GAME_RUN_DIR}")
add_dependencies(bench_game_decals resources car_resources)
