# What a licence pays once every one of its missions holds a medal: licence name, medal, rewards.
beginner
    bronze
        license beginner
        money 2000
    gold
        # The dealer's heavy estate, for the beginner's licence held with gold.
        unlockCar car.tundra
        money 5000
