# A small catalogue for the rule tests.
car
    101 car.plain
    102 car.alpha
    103 car.sport
course
    1 course.first
    2 course.second
    3 course.lucky
partType
    0 chassis
    1 tire
    2 rim
    5 engine
    7 transmission
    21 paint
    36 rocket
    37 decal
    38 ecu
    39 compound
tire
    1 slick
    2 wet
    65637 giant
rim
    1 spoke
engine
    1 alpha
transmission
    1 gear1
paint
    1 red
    2 blue
    3 gold
rocket
    1 boost
ecu
    1 chip
license
    0 tutorial
    1 beginner
    2 expert
questType
    1 tutorialQuest
tutorialQuest
    1 tutorialQuest.firstRace
    2 tutorialQuest.sub
driver
    1 driver1
raceQueen
    1 queen1
engineer
    1 engineer1
ai
    1 aiOne
    2 aiTwo
    3 aiThree
stateGroup
    0 license
    1 tutorialQuest
