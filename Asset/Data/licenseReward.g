# What a licence pays once every one of its missions holds a medal: licence name, medal, rewards.
beginner
    bronze
        license beginner
        money 2000
    gold
        # The dealer's heavy estate, for the beginner's licence held with gold.
        unlockCar car.tundra
        money 5000
rookie
    bronze
        license rookie
        money 4000
    gold
        # The turbo coupe, for the rookie's licence held with gold.
        unlockCar car.sampleTurbo
        money 8000
