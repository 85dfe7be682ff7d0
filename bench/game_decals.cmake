# The car's data and decal pictures are read from the run directory's resources, which the build
# makes first.
game_paths(bench_game_decals GAME_RUN_DIR "${GAME_RUN_DIR}")
add_dependencies(bench_game_decals resources car_resources)
