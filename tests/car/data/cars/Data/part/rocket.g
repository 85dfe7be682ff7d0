globalRocket
    time 3000
    torque 50%
