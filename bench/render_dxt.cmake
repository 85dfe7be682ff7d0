# libsquish (Debian libsquish-dev) decodes the same blocks for comparison.
find_library(SQUISH_LIBRARY squish REQUIRED)
find_path(SQUISH_INCLUDE_DIR squish.h REQUIRED)
target_include_directories(bench_${stem} PRIVATE ${SQUISH_INCLUDE_DIR})
target_link_libraries(bench_${stem} PRIVATE ${SQUISH_LIBRARY})
