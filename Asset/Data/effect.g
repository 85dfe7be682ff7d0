# Particle effects by name ("effect.<name>"): one child per emitter.
# uiSparkle: the toolkit's sample, a short burst of small sparks for an effect animation.
uiSparkle
    spark
        startAge 0
        duration 800
        emitBase 40
        maxAge 500
        width 6
        oriType billboard
        velBase
            x 0
            y 40
            z 0
        velExtent
            x 30
            y 20
            z 0
        color
            frac 0
            color ( r 1, g 0.9, b 0.4, a 1 )
        color
            frac 1
            color ( r 1, g 0.5, b 0.1, a 0 )
# podiumSparkle: golden sparks rising round the winner's trophy on the reward window's podium,
# for as long as the window shows (metres and metres per second).
podiumSparkle
    spark
        startAge 0
        duration 0
        emitBase 30
        maxAge 1400
        width 0.14
        oriType billboard
        minZ 4
        posBase ( x 0, y 0, z 0 )
        posShape ellipse
        posExtent ( x 1.2, y 1.2, z 0 )
        velBase ( x 0, y 0, z 0.8 )
        velExtent ( x 0.2, y 0.2, z 0.4 )
        color
            frac 0
            color ( r 1, g 0.9, b 0.45, a 1 )
        color
            frac 1
            color ( r 1, g 0.6, b 0.1, a 0 )
# levelUp: a column of light bursting up round a driver whose level rose in the race, two
# seconds long.
levelUp
    column
        startAge 0
        duration 2000
        emitBase 60
        maxAge 1200
        width 0.1
        expand 0.0001
        oriType billboard
        minZ 4
        posShape ellipse
        posExtent ( x 0.6, y 0.6, z 0 )
        velBase ( x 0, y 0, z 2.2 )
        velExtent ( x 0.1, y 0.1, z 0.6 )
        color
            frac 0
            color ( r 0.5, g 0.85, b 1, a 1 )
        color
            frac 1
            color ( r 0.2, g 0.4, b 1, a 0 )
# carEffect: the settings of the cars' own effects. smokeFactor: smoke particles per second from
# each wheel that smokes.
carEffect
    smokeFactor 25
