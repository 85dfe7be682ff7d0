# The catalogue of the car data tests.
car
    7 car.kit
    8 car.ghost
    9 car.odd
manufacturer
    1 tarvenne
nation
    1 norland
partType
    0 chassis
    1 tire
    5 engine
    7 transmission
    14 bonnet
    26 brake
    35 driver
    36 rocket
    37 decal
    38 ecu
engine
    1 kitEngine
tire
    1 kitTire
transmission
    1 kitGearbox
bonnet
    1 kitBonnet
brake
    1 kitBrake
    2 strongBrake
rocket
    1 globalRocket
decal
    1 star
ecu
    1 kitEcu
driver
    3 heavy
decalLoc
    0 bodyLeft
    1 bonnetCenter
    2 chassisFront
    3 nothingHere
    4 bodyRoof
