# How the racing camera shakes at speed. strength: per view (in the car, on the bonnet, follow,
# long follow; the other views keep still); distance: metres of the largest offset at strength
# 100; angle: the largest turn, in units of 0.004 rad at strength 1; velCurve: the chance of a
# shaking frame (rate, per 1/40 s) by speed in km/h.
shake
    strength
        bumper 1.0
        bonnet 0.8
        follow 0.35
        longFollow 0.25
    distance 2.0
    angle 1.5
    velCurve
        point
            velocity 0
            rate 0
        point
            velocity 120
            rate 0.05
        point
            velocity 220
            rate 0.3
        point
            velocity 320
            rate 0.8
