# The resource build is a library of its own beside the movie tools.
target_link_libraries(${target} PRIVATE resource_tools)
