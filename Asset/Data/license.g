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
