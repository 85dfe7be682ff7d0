# Courses, by the names the ID catalog gives them ("course.harbourLoop"). Each section names its
# resource folder and what the race reads: laps, sky and fog by time of day, the surfaces that
# count for drift scoring, the licence grades allowed and the opening camera.
harbourLoop
    # The level of its reward bonus (reward.courseBonus).
    difficulty 1
    # The lap length shown in the race room, km.
    length 2.4
    folder Course/HarbourLoop
    icon icon.tex
    skyBox harbourSky
    maxLaps 3
    permitted ( L1, L2, L3, L4, L5, F )
    # The light on the ground seen from above, drawn by coursegen: white by day; by night
    # ("N_light.tex") the floodlights of the stands, the pits and the bends.
    luminanceMap light.tex
    luminanceArea
        left -400
        bottom -400
        right 400
        top 400
    sky
        day clearNoon
        night harbourNight
    # Fog start and end are fractions of the scene's far view distance.
    fog
        day
            start 0.05
            end 0.9
            density 1.0
            color
                r 0.72
                g 0.8
                b 0.88
        night
            start 0.02
            end 0.6
            density 1.0
            color
                r 0.05
                g 0.06
                b 0.1
    pitStop
        mesh PitStop.nod
    # Knocked over by the cars, in the race and in its replay; they never push a car back.
    dynamicMesh
        Cone.nod
        TyreStack.nod
    drift
    surface ( road, concrete )
    miniMap
        mesh miniMap.nod
        up
            x 0
            y 1
            z 0
    # The tour before the start, above the grid (the race moves on when the camera leaves it):
    # from the pole to the back, then round the player's car.
    openingCamera
        sequence
            fps 30
            key
                frame 0
                x 92
                y -100
                z 7
                target grid1
            key
                frame 90
                x 50
                y -97
                z 5
                target grid5
            key
                frame 180
                x 10
                y -103
                z 6
                target last
        sequence
            fps 30
            circle
                center myCar
                endFrame 240
                offset
                    x 0
                    y -3
                    z 2.5
# The second circuit: a short, twisting lap among pines (a hairpin after the start, the esses,
# three long left bends), its pit lane beside the main straight.
pineValley
    # The level of its reward bonus (reward.courseBonus).
    difficulty 2
    # The lap length shown in the race room, km.
    length 1.1
    folder Course/PineValley
    icon icon.tex
    skyBox harbourSky
    maxLaps 3
    permitted ( L1, L2, L3, L4, L5, F )
    # The light on the ground seen from above, drawn by coursegen: white by day; by night
    # ("N_light.tex") the stand's floodlights over the main straight and the pit lane.
    luminanceMap light.tex
    luminanceArea
        left -320
        bottom -160
        right 240
        top 400
    sky
        day clearNoon
        night harbourNight
    fog
        day
            start 0.04
            end 0.8
            density 1.0
            color
                r 0.62
                g 0.70
                b 0.64
        night
            start 0.02
            end 0.6
            density 1.0
            color
                r 0.05
                g 0.06
                b 0.1
    pitStop
        mesh PitStop.nod
    # Knocked over by the cars, in the race and in its replay; they never push a car back.
    dynamicMesh
        Cone.nod
        TyreStack.nod
    drift
    surface ( road, concrete )
    miniMap
        mesh miniMap.nod
        up
            x 0
            y 1
            z 0
    # The tour before the start: from beyond the start line down the grid to the back, then
    # round the player's car.
    openingCamera
        sequence
            fps 30
            key
                frame 0
                x 60
                y -12
                z 7
                target grid1
            key
                frame 90
                x 10
                y -14
                z 5
                target grid5
            key
                frame 180
                x -40
                y -12
                z 6
                target last
        sequence
            fps 30
            circle
                center myCar
                endFrame 240
                offset
                    x 0
                    y -3
                    z 2.5
# The city circuit: a lap round a block of towers, raced both ways round at once (dual mode):
# every other seat drives it the other way, each side in the lane on its right of the median.
nightCity
    # The level of its reward bonus (reward.courseBonus).
    difficulty 3
    # The lap length shown in the race room, km.
    length 1.2
    folder Course/NightCity
    icon icon.tex
    skyBox harbourSky
    maxLaps 3
    dualMode
    permitted ( L1, L2, L3, L4, L5, F )
    # The light on the ground seen from above, drawn by coursegen: white by day; by night
    # ("N_light.tex") the street lamps and the start gantries.
    luminanceMap light.tex
    luminanceArea
        left -350
        bottom -160
        right 350
        top 540
    sky
        day clearNoon
        night harbourNight
    fog
        day
            start 0.03
            end 0.7
            density 1.0
            color
                r 0.30
                g 0.32
                b 0.40
        night
            start 0.02
            end 0.6
            density 1.0
            color
                r 0.05
                g 0.06
                b 0.1
    drift
    surface ( road, concrete )
    miniMap
        mesh miniMap.nod
        up
            x 0
            y 1
            z 0
    # The tours before the start: each side's grid from the front to the back, then round the
    # player's car.
    openingCamera
        sequence
            fps 30
            key
                frame 0
                x 20
                y -20
                z 8
                target grid1
            key
                frame 120
                x -60
                y -22
                z 6
                target last
        sequence
            fps 30
            circle
                center myCar
                endFrame 240
                offset
                    x 0
                    y -3
                    z 2.5
    openingCameraDual
        sequence
            fps 30
            key
                frame 0
                x 20
                y 190
                z 8
                target grid1
            key
                frame 120
                x -60
                y 188
                z 6
                target last
        sequence
            fps 30
            circle
                center myCar
                endFrame 240
                offset
                    x 0
                    y -3
                    z 2.5
# The jump course: one car at a time from the start gate (gate 0) over the ramp's lip (gate 3,
# the jump gate); a jump lands, hits something after the lip, or runs out after 8 s.
jumpField
    # The level of its reward bonus (reward.courseBonus).
    difficulty 1
    folder Course/JumpField
    icon icon.tex
    skyBox harbourSky
    maxLaps 1
    permitted ( L1, L2, L3, L4, L5, F )
    sky
        day clearNoon
    fog
        day
            start 0.05
            end 0.9
            density 1.0
            color
                r 0.72
                g 0.8
                b 0.88
    miniMap
        mesh miniMap.nod
        up
            x 0
            y 1
            z 0
    jumpMode
        start 0
        jump 3
        expire 8000
    # The tour before the start: over the landing field towards the ramp, then down behind the
    # start gate.
    openingCamera
        sequence
            fps 30
            key
                frame 0
                x 30
                y 200
                z 14
                target grid1
            key
                frame 120
                x 8
                y -25
                z 5
                target grid1
# The random course: no track of its own; the owner's start draws one of the real courses of
# the room's list, and after that race the room stands on the random course again.
Random
    random
    folder Interface/Icon
    icon randomCourse.tex
    maxLaps 3
    permitted ( L1, L2, L3, L4, L5, F )
# The order in which a room's owner steps through the courses (a name is a course's section);
# only courses whose folders are built belong here, and the random course.
Circuit
    display
        harbourLoop
        pineValley
        nightCity
        jumpField
        Random
