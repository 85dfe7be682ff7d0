# The sample car comes from the car harnesses.
target_link_libraries(${target} PRIVATE carsupport)
