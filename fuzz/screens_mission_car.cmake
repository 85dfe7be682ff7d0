# The cars, parts and catalogue of the game rules' test data are the data root.
game_paths(${target} FUZZ_RULES_DATA "${PROJECT_SOURCE_DIR}/tests/game/data/rules")
