# Numeric ids of the game's named items, per item type. The servers, replays and saved profiles
# know items by these numbers; the data knows them by name. Ids are never reused.
course
    1 course.harbourLoop
    2 course.pineValley
    3 course.nightCity
    4 course.jumpField
# A car's name is the path of its node in the data.
car
    101 car.sample
    102 car.sampleTurbo
    103 car.sampleGrip
    # The light front-driven hatchback and the heavy four-wheel-driven estate.
    104 car.compact
    105 car.tundra
manufacturer
    1 tarvenne
    2 sorvanda
    # Wheel makers: they sell rims only.
    3 ardane
    4 velmora
nation
    1 norland
    2 sorvia
# Part types 0-44. A car's parts are read by these ids; each part type is a catalogue type of its
# own below, naming its parts (ids from 1; 0 means no part).
partType
    0 chassis
    1 tire
    2 rim
    3 seat
    4 steering
    5 engine
    6 clutch
    7 transmission
    8 gauge
    9 muffler
    10 suspension
    11 antiRoll
    12 apronBack
    13 apronFront
    14 bonnet
    15 headlight
    16 taillight
    17 mirror
    18 skirt
    19 wing
    20 canard
    21 paint
    22 forcedInduction
    23 revLimiter
    24 exhaust
    25 intake
    26 brake
    27 oil
    28 chip
    29 flywheel
    30 lsd
    31 horn
    32 roofRack
    33 roomMirror
    34 dashboard
    35 driver
    36 rocket
    37 decal
    38 ecu
    39 compound
    40 reinforcement
    41 rollCage
    42 spring
    43 wheel
    44 toy
chassis
tire
    1 sampleTire
    2 sportTire
    3 compactTire
    4 tundraTire
rim
    1 sampleRim
    2 sampleRim17
    3 ardaneFive
    4 velmoraSpoke
    5 compactRim
    6 compactRim16
    7 tundraRim
    8 tundraRim19
seat
steering
engine
    1 sampleEngine
    2 sampleTurbo
    3 compactEngine
    4 tundraEngine
clutch
    1 sampleClutch
    2 compactClutch
    3 tundraClutch
transmission
    1 sampleGearbox
    2 compactGearbox
    3 tundraGearbox
gauge
muffler
    1 sampleMuffler
suspension
    1 sampleSuspension
    2 compactSuspension
    3 tundraSuspension
antiRoll
apronBack
apronFront
bonnet
    1 sampleBonnet
    2 carbonBonnet
headlight
    1 sampleHeadlight
    2 compactHeadlight
    3 tundraHeadlight
taillight
    1 sampleTaillight
    2 compactTaillight
    3 tundraTaillight
mirror
skirt
wing
canard
paint
    1 pearlWhite
    2 racingRed
    3 midnightBlue
    4 sunYellow
    5 forestGreen
    6 graphite
forcedInduction
revLimiter
exhaust
    1 sportExhaust
intake
brake
    1 sampleBrake
    2 compactBrake
    3 tundraBrake
oil
chip
flywheel
lsd
horn
    1 sampleHorn
roofRack
roomMirror
    1 roomMirror01
    2 roomMirror02
    3 roomMirror03
    4 roomMirror04
dashboard
    1 dashboard01
    2 dashboard02
    3 dashboard03
    4 dashboard04
# Drivers are staff and the figure in the car at once; the first is the player's own.
driver
    1 driver1
    2 driver2
    3 driver3
rocket
    1 nitroShot
    2 sampleRocket
decal
    1 stripe
    2 numberPlate
    121 number000
    122 number001
    123 number002
    124 number003
    125 number004
    126 number005
    127 number006
    128 number007
    129 number008
    130 number009
ecu
    1 premiumFuel
compound
    1 softCompound
reinforcement
rollCage
spring
wheel
    1 sampleWheel17
    2 compactWheel16
    3 tundraWheel19
toy
    1 sampleToy
# Driving licences, from the tutorial up.
license
    0 tutorial
    1 beginner
    2 rookie
    3 amateur
    4 pro
    5 master
# Garage staff besides the drivers.
raceQueen
    1 queen1
    2 queen2
engineer
    1 engineer1
    2 engineer2
# The AI players of offline races.
ai
    1 aiKai
    2 aiRin
    3 aiJun
    4 aiMara
    5 aiTeo
    6 aiLena
    7 aiOskar
    8 aiYuna
    9 aiDario
    10 aiSora
    11 aiFinn
sponsor
    1 blueWave
    2 redArrow
# Decal locations 0-143: each name begins with the part type that carries it, or "body".
decalLoc
    0 bodyLeft
    1 bodyRight
    2 bodyFront
    3 bodyBack
    4 bodyRoof
    5 bonnetCenter
    6 bonnetLeft
    7 bonnetRight
    8 wingTop
    9 skirtLeft
    10 skirtRight
    11 apronFrontCenter
    12 apronBackCenter
    13 mirrorLeft
    14 mirrorRight
    15 headlightLeft
    16 headlightRight
    17 taillightLeft
    18 taillightRight
    19 roofRackTop
    20 mufflerLeft
    21 canardLeft
    22 canardRight
# Groups of progress digits: 0 the licence missions, then the quest groups.
stateGroup
    0 license
    1 tutorialQuest
# The licence tests' missions (ids 1..199; a mission's digit in state group 0 is its medal).
mission
    1 license.none01
    2 license.none02
    3 license.none03
    4 license.rookie01
    5 license.rookie02
    6 license.rookie03
# The guides of the garage's notices (bits of the setting "guideState"; "guide_<name>" texts).
guide
    1 garage
    2 license
    3 carChange
# Quest types: each id equals its state group's.
questType
    1 tutorialQuest
# The quests of each quest type.
tutorialQuest
    1 tutorialQuest.firstDrive
    2 tutorialQuest.firstRace
# The championships of offline play (Data/championship.g).
championship
    1 championship.harbourCup
