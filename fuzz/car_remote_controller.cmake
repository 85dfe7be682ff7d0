# The sample car and the test road come from the car harnesses.
target_link_libraries(${target} PRIVATE carsupport)
