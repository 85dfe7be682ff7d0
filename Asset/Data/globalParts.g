# Parts read from part/<type>.g whichever car installs them, per part type.
decal
    stripe
    numberPlate
rocket
    nitroShot
    sampleRocket
