# The dashboards by the catalogue name of the dashboard part ("dashboard.<name>"): the two dials of
# the race's head-up display, built from the meshes under "folder" (cargen draws them: Car/Dashboard/).
# A dial's centre is a fraction of the area it is drawn in ("x", "y"); one mesh unit is one area
# height. The scale (markers and numbers) is made from the gauge's range when the dashboard is built:
# "maxValue" and "redValue" (m/s for the speedometer, rpm for the tachometer) are the ranges when
# no car gives its own. With a "margin" (in area heights) the tachometer sits that far left of the
# speedometer. The fonts are formats of the digit (the gear's of its letter's character code). The
# meshes are drawn in the colours given: the faces, the bezels, the needles, the display's digits.
# The standard dashboard: a speedometer on the right, the tachometer beside it, white markers
# turning red past the red line, on night blue.
dashboard01
    folder Car/Dashboard
    margin 0.04
    marker
        bigMarker markerBig.nod
        smallMarker markerSmall.nod
        color ( r 1.0, g 1.0, b 1.0, a 1.0 )
        redColor ( r 1.0, g 0.2, b 0.1, a 1.0 )
    indicator
        tcs lampTcs.nod
    face
        color ( r 0.04, g 0.06, b 0.12, a 0.9 )
    bezel
        color ( r 0.72, g 0.74, b 0.78, a 1.0 )
    needle
        color ( r 1.0, g 0.28, b 0.08, a 1.0 )
    digit
        color ( r 0.55, g 1.0, b 0.85, a 1.0 )
    font
        small labelSmall%d.nod
        big labelBig%d.nod
        digit digit%d.nod
        gear digit%c.nod
    speedometer
        primary dashboard01Speed.nod
        secondary dashboard01SpeedBezel.nod
        pin dashboard01SpeedNeedle.nod
        x 0.8
        y 0.5
        maxValue 60
        redValue 50
    tachometer
        primary dashboard01Tacho.nod
        secondary dashboard01TachoBezel.nod
        pin dashboard01TachoNeedle.nod
        red lampRed.nod
        x 0.3
        y 0.5
        maxValue 8000
        redValue 6000
# The sports dashboard: a big tachometer, the speedometer small beside it, red markers on
# black, white past the red line.
dashboard02
    folder Car/Dashboard
    margin 0.02
    marker
        bigMarker markerBig.nod
        smallMarker markerSmall.nod
        color ( r 1.0, g 0.35, b 0.2, a 1.0 )
        redColor ( r 1.0, g 1.0, b 1.0, a 1.0 )
    indicator
        tcs lampTcs.nod
    face
        color ( r 0.02, g 0.02, b 0.02, a 0.92 )
    bezel
        color ( r 0.45, g 0.07, b 0.05, a 1.0 )
    needle
        color ( r 1.0, g 0.42, b 0.12, a 1.0 )
    digit
        color ( r 1.0, g 0.3, b 0.2, a 1.0 )
    font
        small labelSmall%d.nod
        big labelBig%d.nod
        digit digit%d.nod
        gear digit%c.nod
    speedometer
        primary dashboard02Speed.nod
        secondary dashboard02SpeedBezel.nod
        pin dashboard02SpeedNeedle.nod
        x 0.85
        y 0.45
        maxValue 70
        redValue 60
    tachometer
        primary dashboard02Tacho.nod
        secondary dashboard02TachoBezel.nod
        pin dashboard02TachoNeedle.nod
        red lampRed.nod
        x 0.4
        y 0.5
        maxValue 9000
        redValue 7500
# The light hatchback's dashboard: a big speedometer, a small tachometer at its side, amber on
# dark blue.
dashboard03
    folder Car/Dashboard
    margin 0.03
    marker
        bigMarker markerBig.nod
        smallMarker markerSmall.nod
        color ( r 1.0, g 0.75, b 0.2, a 1.0 )
        redColor ( r 1.0, g 0.2, b 0.1, a 1.0 )
    indicator
        tcs lampTcs.nod
    face
        color ( r 0.03, g 0.07, b 0.2, a 0.9 )
    bezel
        color ( r 0.85, g 0.75, b 0.4, a 1.0 )
    needle
        color ( r 1.0, g 0.35, b 0.1, a 1.0 )
    digit
        color ( r 1.0, g 0.75, b 0.2, a 1.0 )
    font
        small labelSmall%d.nod
        big labelBig%d.nod
        digit digit%d.nod
        gear digit%c.nod
    speedometer
        primary dashboard03Speed.nod
        secondary dashboard03SpeedBezel.nod
        pin dashboard03SpeedNeedle.nod
        x 0.8
        y 0.5
        maxValue 55
        redValue 50
    tachometer
        primary dashboard03Tacho.nod
        secondary dashboard03TachoBezel.nod
        pin dashboard03TachoNeedle.nod
        red lampRed.nod
        x 0.2
        y 0.4
        maxValue 8000
        redValue 7000
# The heavy estate's dashboard: two equal dials, white on grey, the red zone early.
dashboard04
    folder Car/Dashboard
    margin 0.05
    marker
        bigMarker markerBig.nod
        smallMarker markerSmall.nod
        color ( r 0.95, g 0.95, b 0.95, a 1.0 )
        redColor ( r 1.0, g 0.3, b 0.2, a 1.0 )
    indicator
        tcs lampTcs.nod
    face
        color ( r 0.16, g 0.17, b 0.19, a 0.92 )
    bezel
        color ( r 0.5, g 0.52, b 0.55, a 1.0 )
    needle
        color ( r 1.0, g 0.3, b 0.15, a 1.0 )
    digit
        color ( r 0.95, g 0.95, b 0.95, a 1.0 )
    font
        small labelSmall%d.nod
        big labelBig%d.nod
        digit digit%d.nod
        gear digit%c.nod
    speedometer
        primary dashboard04Speed.nod
        secondary dashboard04SpeedBezel.nod
        pin dashboard04SpeedNeedle.nod
        x 0.82
        y 0.5
        maxValue 65
        redValue 55
    tachometer
        primary dashboard04Tacho.nod
        secondary dashboard04TachoBezel.nod
        pin dashboard04TachoNeedle.nod
        red lampRed.nod
        x 0.28
        y 0.5
        maxValue 7000
        redValue 6000
