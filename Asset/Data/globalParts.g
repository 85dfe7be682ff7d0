# Parts read from part/<type>.g whichever car installs them, per part type.
decal
    stripe
    numberPlate
    number000
    number001
    number002
    number003
    number004
    number005
    number006
    number007
    number008
    number009
rocket
    nitroShot
    sampleRocket
