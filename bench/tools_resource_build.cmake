# The resource build's driver and commands, and the project's own assets as the build links them.
target_link_libraries(bench_${stem} PRIVATE resource_tools)
game_paths(bench_${stem} GAME_ASSET_LINK_DIR "${GAME_RUN_DIR}/../Asset")
