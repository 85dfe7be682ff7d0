1
    useBrake
2
    flyAway
