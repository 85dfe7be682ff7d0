# Courses, by the names the ID catalog gives them ("course.harbourLoop"). Each section names its
# resource folder and what the race reads: laps, sky and fog by time of day, the surfaces that
# count for drift scoring, the licence grades allowed and the opening camera.
harbourLoop
    folder Course/HarbourLoop
    icon icon.tex
    skyBox harbourSky
    maxLaps 3
    permitted ( L1, L2, L3, L4, L5, F )
    sky
        day clearNoon
        night harbourNight
    fog
        day
            start 400
            end 1800
            density 1.0
            color
                r 0.72
                g 0.80
                b 0.88
        night
            start 150
            end 900
            density 1.0
            color
                r 0.05
                g 0.06
                b 0.10
    drift
    surface ( road, concrete )
    miniMap
        mesh miniMap.nod
        up
            x 0
            y 1
            z 0
    openingCamera
        sequence
            fps 30
            key
                frame 0
                x -120
                y 40
                z 25
                rotx 75
                rotz 30
            key
                frame 150
                x 60
                y 80
                z 18
                rotx 80
                rotz 150
pineValley
    folder Course/PineValley
    icon icon.tex
    skyBox valleySky
    maxLaps 2
    permitted ( L2, L3, L4, L5, F )
    sky
        day clearNoon
    fog
        day
            start 250
            end 1200
            color
                r 0.62
                g 0.70
                b 0.64
    drift
    surface ( road, gravel, grass )
    openingCamera
        sequence
            fps 30
            key
                frame 0
                x 0
                y -200
                z 60
                rotx 70
            key
                frame 210
                x 180
                y -40
                z 35
                rotx 78
                rotz 90
nightCity
    folder Course/NightCity
    icon icon.tex
    skyBox citySky
    maxLaps 4
    dualMode
    permitted ( L3, L4, L5, F )
    sky
        day overcast
        night cityNight
    openingCamera
        sequence
            fps 25
            key
                frame 0
                x 20
                y 20
                z 12
                rotx 85
            key
                frame 100
                x 220
                y 20
                z 12
                rotx 85
                rotz 10
    openingCameraDual
        sequence
            fps 25
            key
                frame 0
                x 220
                y 20
                z 12
                rotx 85
                rotz 190
            key
                frame 100
                x 20
                y 20
                z 12
                rotx 85
                rotz 180
