# The driving-licence tests, one section per mission ("license.none01" in the ID catalog type
# "mission"). Times are "m:ss.mmm". Locators are the course's own ("Grid01", "trackpoint2", ...).
# Condition ids are those of quest/clientConditions.g. The licence centre of the garage shows
# "name" and "desc" (string keys) and lets a test start once its requirements are met:
# "requiredLicense" (held at least), "requiredMission" (each with a trophy), "requiredNumRaces".
# "carData" names the test's demonstration, recorded by the build (licensedemo): it drives the car
# from "replayStart" until the player takes it at "controlStart", and gives the test its car and
# course. "object" entries stand a node file of the course folder on a course locator ("cp").
none01
    category beginner
    text license_none01_title
    name license_none01_title
    desc license_none01_desc
    course course.harbourLoop
    car car.sample
    startPoint Grid01
    countdown 3
    numLaps 1
    carData
        replayFile Replay/license_none01.qvr
        replayStart 0:00.000
        controlStart 0:03.000
    maxCollisions 1
    surfaces ( road, concrete )
    objectives
        message
            duration 0:02.000
            text license_none01_msg
        input
            axis accel
            value 1.0
            duration 0:01.000
            text license_none01_accel
        checkpoint
            cp trackpoint2
            text license_none01_cp
    conditions
        mustNot ( 3 )
    trophy
        bronze 0:30.000
        silver 0:20.000
        gold 0:14.000
    reward
        bronze
            car car.sample
    nextMission license.none02
none02
    category beginner
    text license_none02_title
    name license_none02_title
    desc license_none02_desc
    requiredLicense tutorial
    requiredMission ( license.none01 )
    course course.harbourLoop
    car car.sample
    startPoint licenseStop
    countdown 3
    numLaps 1
    timeLimit 0:40.000
    # The lead-in: the demonstration's car has moved off when it drives this car, two seconds
    # before the player takes it over.
    carData
        replayFile Replay/license_none02.qvr
        replayStart 0:05.000
        controlStart 0:07.000
    # The stopping box painted on the straight, with a cone at each corner and in each side.
    object ( cp stopBox, node StopBox.nod )
    object ( cp stopCone1, node Cone.nod )
    object ( cp stopCone2, node Cone.nod )
    object ( cp stopCone3, node Cone.nod )
    object ( cp stopCone4, node Cone.nod )
    object ( cp stopCone5, node Cone.nod )
    object ( cp stopCone6, node Cone.nod )
    objectives
        message
            duration 0:02.000
            text license_none02_cp
        stop
            start stopBoxIn
            end stopBoxOut
            text license_none02_stop
    conditions
        mustDo ( 4 )
    trophy
        bronze 0:32.000
        silver 0:25.000
        gold 0:20.000
    reward
        bronze
            money 500
        gold
            money 1500
    nextMission license.none03
none03
    category beginner
    text license_none03_title
    name license_none03_title
    desc license_none03_desc
    requiredMission ( license.none02 )
    course course.harbourLoop
    car car.sample
    startPoint Grid01
    countdown 3
    timeLimit 3:00.000
    maxCollisions 3
    surfaces ( road, concrete )
    objectives
        lap
            numLaps 1
            text license_none03_lap
    conditions
        mustDo ( 1 )
    trophy
        bronze 2:30.000
        silver 2:00.000
        gold 1:45.000
    reward
        silver
            money 1000
# The rookie's licence, open once the beginner's is held: braking from speed at a mark, a lap
# kept at pace, and a first lap of Pine Valley.
rookie01
    category rookie
    text license_rookie01_title
    name license_rookie01_title
    desc license_rookie01_desc
    requiredLicense beginner
    course course.harbourLoop
    car car.sample
    startPoint Grid01
    countdown 3
    numLaps 1
    timeLimit 1:00.000
    maxCollisions 1
    objectives
        checkpoint
            cp trackpoint5
            text license_rookie01_cp
        stop
            start trackpoint6
            end trackpoint7
            text license_rookie01_stop
    conditions
        mustDo ( 4 )
    trophy
        bronze 1:00.000
        silver 0:45.000
        gold 0:36.000
    reward
        bronze
            money 1000
        gold
            money 2500
    nextMission license.rookie02
rookie02
    category rookie
    text license_rookie02_title
    name license_rookie02_title
    desc license_rookie02_desc
    requiredLicense beginner
    requiredMission ( license.rookie01 )
    course course.harbourLoop
    car car.sample
    startPoint Grid01
    countdown 3
    timeLimit 2:30.000
    maxCollisions 2
    surfaces ( road, concrete )
    objectives
        message
            duration 0:03.000
            text license_rookie02_msg
        lap
            numLaps 1
            text license_rookie02_lap
    conditions
        mustDo ( 1 )
        mustNot ( 3 )
    trophy
        bronze 1:50.000
        silver 1:20.000
        gold 1:05.000
    reward
        bronze
            money 1500
        gold
            money 3000
    nextMission license.rookie03
rookie03
    category rookie
    text license_rookie03_title
    name license_rookie03_title
    desc license_rookie03_desc
    requiredLicense beginner
    requiredMission ( license.rookie02 )
    course course.pineValley
    car car.sample
    startPoint Grid01
    countdown 3
    timeLimit 3:00.000
    maxCollisions 3
    objectives
        lap
            numLaps 1
            text license_rookie03_lap
    conditions
        mustDo ( 1 )
    trophy
        bronze 2:20.000
        silver 1:50.000
        gold 1:30.000
    reward
        silver
            money 2000
