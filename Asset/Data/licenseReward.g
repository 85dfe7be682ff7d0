# What a licence pays once every one of its missions holds a medal: licence name, medal, rewards.
beginner
    bronze
        license beginner
        money 2000
    gold
        money 5000
