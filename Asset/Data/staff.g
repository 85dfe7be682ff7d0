# Garage staff. A driver's weight (kg) is added to the car the driver races.
sampleDriver
    weight 75
