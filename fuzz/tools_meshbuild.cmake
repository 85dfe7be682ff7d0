# The mesh build is a library of its own beside the movie tools.
target_link_libraries(fuzz_tools_meshbuild PRIVATE mesh_tools)
