# The sample car comes from the car harnesses.
target_link_libraries(fuzz_car_snapshot PRIVATE carsupport)
