# Numeric ids of the game's named items, per item type. The servers, replays and saved profiles
# know items by these numbers; the data knows them by name. Ids are never reused.
course
    1 course.harbourLoop
    2 course.pineValley
    3 course.nightCity
car
    101 tarvenneCoupe
    102 tarvenneRoadster
    103 sorvandaGT
manufacturer
    1 tarvenne
    2 sorvanda
partType
    1 engine
    2 transmission
    3 suspension
    4 brake
    5 tire
    6 wheel
    7 paint
    8 decal
license
    1 L1
    2 L2
    3 L3
    4 L4
    5 L5
sponsor
    1 blueWave
    2 redArrow
decalLoc
    1 hood
    2 leftDoor
    3 rightDoor
    4 roof
# Groups of progress digits: 0 the licence missions, then the quest groups.
stateGroup
    0 license
    1 tutorialQuest
