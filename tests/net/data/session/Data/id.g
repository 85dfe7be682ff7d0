# A small catalog for the session tests: three courses with data, one without, two state groups.
course
    1 course.circuit
    2 course.dual
    3 course.missing
    34 course.last
stateGroup
    0 license
    1 beginnerQuest
partType
    1 hood
    2 wing
    3 mirror
decalLoc
    1 bodyLeft
    2 wing_hood
    3 roof
    4 mirrorLeft
mission
    7 mission.tutorialBrake
    8 mission.noCategory
    9 mission.noData
license
    1 tutorial
    2 beginner
    3 rookie
