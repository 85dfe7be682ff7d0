setup
    quickRace
        difficulty
            easy 0.8
            normal 1.0
            hard 1.3
aiOne
    name ai_name_one
    driver driver1
    friction 0.01
aiTwo
    torque 500
aiThree
    friction nan
