# What the wheels throw up. baseParticles: how each kind of particle looks and moves (velocity:
# the upward speed it leaves the wheel with, m/s; radius in metres and metres per second, colour
# and alpha per second; spread: it keeps drifting once it no longer rises). surfaceParticles: per surface,
# the kinds it throws up and their share.
baseParticles
    pebble
        material material.fx.pebble
        velocity 3.0
        radius
            initial 0.03
            rate 0.0
        color
            initialMin 0.35
            initialMax 0.55
            rate 0.0
        alpha
            initial 1.0
            rate -0.8
    dust
        material material.fx.dust
        velocity 0.3
        spread
        radius
            initial 0.4
            rate 1.6
        color
            initialMin 0.55
            initialMax 0.70
            rate 0.05
        alpha
            initial 0.5
            rate -0.35
    smoke
        material material.fx.smoke
        spread
        radius
            initial 0.3
            rate 1.2
        color
            initialMin 0.80
            initialMax 0.92
            rate 0.0
        alpha
            initial 0.45
            rate -0.25
    grass
        material material.fx.grass
        velocity 2.5
        radius
            initial 0.05
            rate 0.0
        color
            initialMin 0.30
            initialMax 0.45
            rate 0.0
        alpha
            initial 1.0
            rate -1.0
surfaceParticles
    road
        composedOf
            smoke 1.0
    concrete
        composedOf
            smoke 1.0
    gravel
        composedOf
            pebble 0.6
            dust 0.4
    sand
        composedOf
            dust 0.8
            pebble 0.2
    grass
        composedOf
            grass 0.7
            dust 0.3
    mud
        composedOf
            pebble 0.5
            dust 0.2
    snow
        composedOf
            dust 1.0
