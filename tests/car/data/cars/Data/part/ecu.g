kitEcu
    torque 1.1
