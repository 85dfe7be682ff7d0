# RapidJSON (Debian rapidjson-dev, header-only) parses the same content as JSON for comparison.
find_package(RapidJSON REQUIRED)
target_include_directories(bench_${stem} PRIVATE ${RAPIDJSON_INCLUDE_DIRS})
