speed 240
wheel
    radius 0.33
