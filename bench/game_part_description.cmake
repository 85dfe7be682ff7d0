# The sample car and the texts are read from the run directory's resources, which the build makes
# first.
game_paths(bench_game_part_description GAME_RUN_DIR "${GAME_RUN_DIR}")
add_dependencies(bench_game_part_description resources car_resources)
