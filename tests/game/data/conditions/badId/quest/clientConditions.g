zero
    useBrake
