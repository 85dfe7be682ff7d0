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
# carEffect: the settings of the cars' own effects. smokeFactor: smoke particles per second from
# each wheel that smokes.
carEffect
    smokeFactor 25
