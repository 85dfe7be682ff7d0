# The mesh build is a library of its own beside the movie tools.
target_link_libraries(${target} PRIVATE mesh_tools)
