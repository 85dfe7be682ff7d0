# The race's motion blur. intensity: the blur filter's strength ("normal") and how the booster
# adds to it (per unit of rocket thrust and of torque, never past maxValue). speed: the blur by
# the car's speed in km/h; angle: how much of it stays when the view looks across the car's
# motion (degrees between the view and the motion). Up to five points each.
motionBlur
    intensity
        normal 0.6
        booster
            rocketFactor 0.05
            torqueFactor 0.0005
            maxValue 0.9
    speed
        point
            kph 0
            value 0
        point
            kph 10
            value 0
        point
            kph 300
            value 1
    angle
        point
            angle 0
            value 1.0
        point
            angle 45
            value 0.3
        point
            angle 90
            value 0.2
