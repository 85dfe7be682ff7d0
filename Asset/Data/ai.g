# The AI players of offline races: how hard each one drives (the share of the car's cornering
# and braking grip it dares to use, how closely it follows and squeezes), and the factors of its
# car (torque and grip are further scaled by the race and the quick race's difficulty).
setup
    quickRace
        difficulty
            easy 0.92
            normal 1.0
            hard 1.06
player
    name ai_name_kai
    driver sampleDriver
    attemptLatG 0.95
    attemptLongG 0.9
    aggressive 0.7
    frontalArea 1.0
    friction 1.0
    torque 1.0
    tirewear 1.0
player
    name ai_name_rin
    driver sampleDriver
    attemptLatG 1.0
    attemptLongG 1.0
    aggressive 1.0
    frontalArea 0.95
    friction 1.02
    torque 1.3
    tirewear 1.2
