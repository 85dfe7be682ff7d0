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
# The cars' effects, one node per entry of the cars' effect list: first what the nine ground
# surfaces throw up from the wheels (road .. sand), then the sparks of a contact, the boost flame
# and the three backfire flames. Metres and metres per second in the car's world, z up; a car's
# exhaust points along -y of its locator, a contact's sparks along +x of their placement (the
# contact normal).
# road: a thin grey haze of tyre smoke.
road
    puff
        duration 0
        emitBase 0
        emitVel 0.6
        maxAge 900
        width 0.25
        expand 0.0006
        oriType billboard
        minZ -1
        velFactor 0.3
        velBase ( x 0, y 0, z 0.4 )
        velExtent ( x 0.6, y 0.6, z 0.3 )
        color
            frac 0
            color ( r 0.55, g 0.55, b 0.55, a 0.35 )
        color
            frac 1
            color ( r 0.55, g 0.55, b 0.55, a 0 )
# grass: torn green bits and dust.
grass
    puff
        duration 0
        emitBase 0
        emitVel 0.6
        maxAge 700
        width 0.18
        expand 0.0006
        oriType billboard
        minZ -1
        velFactor 0.3
        velBase ( x 0, y 0, z 0.8 )
        velExtent ( x 0.6, y 0.6, z 0.3 )
        color
            frac 0
            color ( r 0.35, g 0.5, b 0.2, a 0.35 )
        color
            frac 1
            color ( r 0.35, g 0.5, b 0.2, a 0 )
# gravel: a brown cloud of grit.
gravel
    puff
        duration 0
        emitBase 0
        emitVel 0.6
        maxAge 1000
        width 0.3
        expand 0.0006
        oriType billboard
        minZ -1
        velFactor 0.3
        velBase ( x 0, y 0, z 0.9 )
        velExtent ( x 0.6, y 0.6, z 0.3 )
        color
            frac 0
            color ( r 0.5, g 0.42, b 0.3, a 0.35 )
        color
            frac 1
            color ( r 0.5, g 0.42, b 0.3, a 0 )
# concrete: pale dust.
concrete
    puff
        duration 0
        emitBase 0
        emitVel 0.6
        maxAge 900
        width 0.25
        expand 0.0006
        oriType billboard
        minZ -1
        velFactor 0.3
        velBase ( x 0, y 0, z 0.5 )
        velExtent ( x 0.6, y 0.6, z 0.3 )
        color
            frac 0
            color ( r 0.65, g 0.63, b 0.6, a 0.35 )
        color
            frac 1
            color ( r 0.65, g 0.63, b 0.6, a 0 )
# water: white spray.
water
    puff
        duration 0
        emitBase 0
        emitVel 0.6
        maxAge 600
        width 0.2
        expand 0.0006
        oriType billboard
        minZ -1
        velFactor 0.3
        velBase ( x 0, y 0, z 1.2 )
        velExtent ( x 0.6, y 0.6, z 0.3 )
        color
            frac 0
            color ( r 0.8, g 0.85, b 0.9, a 0.35 )
        color
            frac 1
            color ( r 0.8, g 0.85, b 0.9, a 0 )
# ice: glittering ice dust.
ice
    puff
        duration 0
        emitBase 0
        emitVel 0.6
        maxAge 700
        width 0.15
        expand 0.0006
        oriType billboard
        minZ -1
        velFactor 0.3
        velBase ( x 0, y 0, z 0.6 )
        velExtent ( x 0.6, y 0.6, z 0.3 )
        color
            frac 0
            color ( r 0.85, g 0.9, b 1.0, a 0.35 )
        color
            frac 1
            color ( r 0.85, g 0.9, b 1.0, a 0 )
# snow: a white plume of powder.
snow
    puff
        duration 0
        emitBase 0
        emitVel 0.6
        maxAge 1200
        width 0.35
        expand 0.0006
        oriType billboard
        minZ -1
        velFactor 0.3
        velBase ( x 0, y 0, z 1.0 )
        velExtent ( x 0.6, y 0.6, z 0.3 )
        color
            frac 0
            color ( r 0.95, g 0.95, b 1.0, a 0.35 )
        color
            frac 1
            color ( r 0.95, g 0.95, b 1.0, a 0 )
# mud: dark brown clods.
mud
    puff
        duration 0
        emitBase 0
        emitVel 0.6
        maxAge 700
        width 0.2
        expand 0.0006
        oriType billboard
        minZ -1
        velFactor 0.3
        velBase ( x 0, y 0, z 1.1 )
        velExtent ( x 0.6, y 0.6, z 0.3 )
        color
            frac 0
            color ( r 0.3, g 0.22, b 0.12, a 0.35 )
        color
            frac 1
            color ( r 0.3, g 0.22, b 0.12, a 0 )
# sand: a yellow plume of sand.
sand
    puff
        duration 0
        emitBase 0
        emitVel 0.6
        maxAge 1200
        width 0.35
        expand 0.0006
        oriType billboard
        minZ -1
        velFactor 0.3
        velBase ( x 0, y 0, z 0.8 )
        velExtent ( x 0.6, y 0.6, z 0.3 )
        color
            frac 0
            color ( r 0.75, g 0.65, b 0.4, a 0.35 )
        color
            frac 1
            color ( r 0.75, g 0.65, b 0.4, a 0 )
# wallSparks: a shower of hot sparks thrown off the normal of a contact and falling away.
wallSparks
    sparks
        duration 0
        emitBase 1500
        maxAge 350
        width 0.035
        oriType billboard
        minZ -3
        velFactor 0.9
        velBase ( x 4, y 0, z 1.5 )
        velExtent ( x 2, y 3, z 1.5 )
        accBase ( x 0, y 0, z -9.8 )
        color
            frac 0
            color ( r 1, g 0.95, b 0.6, a 1 )
        color
            frac 0.5
            color ( r 1, g 0.6, b 0.15, a 0.8 )
        color
            frac 1
            color ( r 0.8, g 0.2, b 0.05, a 0 )
# nitro: the boost flame, a blue-white core fraying into orange, for as long as the booster burns.
nitro
    core
        duration 0
        emitBase 160
        maxAge 150
        width 0.17
        expand 0.0006
        oriType billboard
        minZ -1
        velFactor 1
        velBase ( x 0, y -7, z 0 )
        velExtent ( x 0.4, y 1.5, z 0.4 )
        color
            frac 0
            color ( r 0.75, g 0.85, b 1, a 1 )
        color
            frac 0.4
            color ( r 0.35, g 0.45, b 1, a 0.8 )
        color
            frac 1
            color ( r 0.2, g 0.2, b 0.8, a 0 )
    tongue
        duration 0
        emitBase 90
        maxAge 240
        width 0.24
        expand 0.0008
        oriType billboard
        minZ -1
        velFactor 1
        velBase ( x 0, y -5, z 0.3 )
        velExtent ( x 0.6, y 1.5, z 0.5 )
        color
            frac 0
            color ( r 1, g 0.7, b 0.3, a 0.7 )
        color
            frac 1
            color ( r 0.9, g 0.25, b 0.05, a 0 )
# backfire: one short pop of flame out of the exhaust.
backfire
    pop
        duration 120
        emitBase 220
        maxAge 120
        width 0.16
        expand 0.001
        oriType billboard
        minZ -1
        velFactor 1
        velBase ( x 0, y -5, z 0.2 )
        velExtent ( x 0.6, y 1, z 0.6 )
        color
            frac 0
            color ( r 1, g 0.65, b 0.2, a 1 )
        color
            frac 1
            color ( r 0.6, g 0.1, b 0, a 0 )
# backfire2: one short pop of flame out of the exhaust.
backfire2
    pop
        duration 120
        emitBase 220
        maxAge 150
        width 0.2
        expand 0.001
        oriType billboard
        minZ -1
        velFactor 1
        velBase ( x 0, y -4, z 0.2 )
        velExtent ( x 0.6, y 1, z 0.6 )
        color
            frac 0
            color ( r 1, g 0.5, b 0.1, a 1 )
        color
            frac 1
            color ( r 0.6, g 0.1, b 0, a 0 )
# backfire3: one short pop of flame out of the exhaust.
backfire3
    pop
        duration 120
        emitBase 220
        maxAge 100
        width 0.13
        expand 0.001
        oriType billboard
        minZ -1
        velFactor 1
        velBase ( x 0, y -6, z 0.2 )
        velExtent ( x 0.6, y 1, z 0.6 )
        color
            frac 0
            color ( r 1, g 0.8, b 0.35, a 1 )
        color
            frac 1
            color ( r 0.6, g 0.1, b 0, a 0 )
