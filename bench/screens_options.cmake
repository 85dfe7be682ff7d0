# The options window reads the game's own bindings, texts and window definition from Asset/; the
# music benchmark writes its Ogg Vorbis file with libsndfile.
pkg_check_modules(BENCH_SNDFILE REQUIRED IMPORTED_TARGET sndfile)
target_link_libraries(bench_screens_options PRIVATE PkgConfig::BENCH_SNDFILE)
game_paths(bench_screens_options GAME_SOURCE_DIR "${PROJECT_SOURCE_DIR}")
