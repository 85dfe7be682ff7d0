# The dashboards by the catalogue name of the dashboard part ("dashboard.<name>"): the two dials of
# the race's head-up display. A dial's place is a fraction of the area it is drawn in ("x", "y"),
# its radius is in area heights, and its scale runs clockwise over the top from "start" to "end"
# about "center". "maxValue" and "redValue" (m/s for the speedometer, rpm for the tachometer) are
# the ranges when no car gives its own (the race gives the car's top speed and engine's rpm).
# With a "margin" (in area heights) the tachometer sits that far left of the speedometer.
dashboard01
    margin 0.04
    marker
        color ( r 1.0, g 1.0, b 1.0, a 1.0 )
        redColor ( r 1.0, g 0.2, b 0.1, a 1.0 )
    face
        color ( r 0.03, g 0.05, b 0.1, a 0.72 )
    speedometer
        x 0.76
        y 0.5
        radius 0.46
        center ( x 0, y 0 )
        start ( x -0.7, y -0.7 )
        end ( x 0.7, y -0.7 )
        maxValue 60
        redValue 50
    tachometer
        x 0.3
        y 0.46
        radius 0.4
        center ( x 0, y 0 )
        start ( x -0.7, y -0.7 )
        end ( x 0.7, y -0.7 )
        maxValue 8000
        redValue 6000
# The sports dashboard: one big tachometer in the middle, the speedometer small beside it, red
# markers on black.
dashboard02
    margin 0.02
    marker
        color ( r 1.0, g 0.35, b 0.2, a 1.0 )
        redColor ( r 1.0, g 1.0, b 1.0, a 1.0 )
    face
        color ( r 0.0, g 0.0, b 0.0, a 0.85 )
    speedometer
        x 0.8
        y 0.42
        radius 0.36
        center ( x 0, y 0 )
        start ( x -0.8, y -0.6 )
        end ( x 0.8, y -0.6 )
        maxValue 70
        redValue 60
    tachometer
        x 0.4
        y 0.5
        radius 0.48
        center ( x 0, y 0 )
        start ( x -0.8, y -0.6 )
        end ( x 0.8, y -0.6 )
        maxValue 9000
        redValue 7500
# The light hatchback's dashboard: one round speedometer in the middle, a small tachometer at
# its side, amber on dark blue.
dashboard03
    margin 0.03
    marker
        color ( r 1.0, g 0.75, b 0.2, a 1.0 )
        redColor ( r 1.0, g 0.2, b 0.1, a 1.0 )
    face
        color ( r 0.02, g 0.04, b 0.12, a 0.75 )
    speedometer
        x 0.62
        y 0.5
        radius 0.48
        center ( x 0, y 0 )
        start ( x -0.7, y -0.7 )
        end ( x 0.7, y -0.7 )
        maxValue 55
        redValue 50
    tachometer
        x 0.2
        y 0.4
        radius 0.3
        center ( x 0, y 0 )
        start ( x -0.7, y -0.7 )
        end ( x 0.7, y -0.7 )
        maxValue 8000
        redValue 7000
# The heavy estate's dashboard: two equal dials, white on grey, the tachometer's red zone early.
dashboard04
    margin 0.05
    marker
        color ( r 0.95, g 0.95, b 0.95, a 1.0 )
        redColor ( r 1.0, g 0.3, b 0.2, a 1.0 )
    face
        color ( r 0.12, g 0.13, b 0.14, a 0.8 )
    speedometer
        x 0.74
        y 0.5
        radius 0.42
        center ( x 0, y 0 )
        start ( x -0.7, y -0.7 )
        end ( x 0.7, y -0.7 )
        maxValue 65
        redValue 55
    tachometer
        x 0.28
        y 0.5
        radius 0.42
        center ( x 0, y 0 )
        start ( x -0.7, y -0.7 )
        end ( x 0.7, y -0.7 )
        maxValue 7000
        redValue 6000
