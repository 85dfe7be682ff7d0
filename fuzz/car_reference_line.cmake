# The sample car comes from the car harnesses.
target_link_libraries(fuzz_car_reference_line PRIVATE carsupport)
