# The light hatchback: a small front-engined car driving its front wheels, the cheapest car the
# dealer sells. Its node is "car.compact"; its parts are its own ("car.compact.<part type>.
# <part>"), named by defaultParts, but for the engine (part/engine.g) and the room mirror
# (part/roomMirror.g). Files are under the folder below, drawn by cargen. Units: kg, m, N m, rpm;
# frontLoadRatio and frontBias in percent, shiftTime in seconds, camber in degrees.
folder Car/Compact
manufacturer sorvanda
nation sorvia
icon icon.tex
dynamicTexture compact.tex
lifespan 1000
# The shop price, in money alone (an offline driver never holds cash); parts priced in
# percent are a share of it. Default parts cost nothing.
money 6000
cash 0
fuelConsumption 0.8
body
    mesh body.nod
    mass 880
    frontLoadRatio 62
    cgHeight 0.48
    aeroCd 0.33
    downforceCd 0.05
    aeroHeight 0.65
    frontalArea 1.9
    inertia
        x 1400
        y 350
        z 1500
    engineLocation F
    driveType FWD
    rollCenterBack 0
    camber
        front 0
        back 0
# Where the parts' own textures go in the car's 256 x 256 texture, as the sample car has them.
textureLayout
    body
        left 0
        top 128
        right 256
        bottom 256
    headlight
        left 0
        top 0
        right 64
        bottom 64
    taillight
        left 64
        top 0
        right 128
        bottom 64
    muffler
        left 128
        top 0
        right 192
        bottom 64
defaultParts
    engine compactEngine
    clutch compactClutch
    transmission compactGearbox
    suspension compactSuspension
    tire compactTire
    rim compactRim
    brake compactBrake
    headlight compactHeadlight
    taillight compactTaillight
    roomMirror roomMirror03
    dashboard dashboard03
    paint sunYellow
clutch
    compactClutch
        torqueX 1
        shiftTimeX 1
transmission
    compactGearbox
        mass 0
        shiftTime 0.2
        differentialRatio 4.3
        drivelineFric
            point
                rpm 0
                value 8
            point
                rpm 400
                value 36
            point
                rpm 1400
                value 90
        gears
            gear
                step 0
                ratio -3.3
            gear
                step 1
                ratio 3.6
            gear
                step 2
                ratio 2.1
            gear
                step 3
                ratio 1.45
            gear
                step 4
                ratio 1.1
            gear
                step 5
                ratio 0.85
suspension
    compactSuspension
        front
            springCoeff 32000
            dampBound 1600
            dampRebound 3200
            maxDisp 0.22
            hubMesh hub.nod
        back
            springCoeff 26000
            dampBound 1600
            dampRebound 3200
            maxDisp 0.22
            hubMesh hub.nod
tire
    compactTire
        front
            mesh tire.nod
            mass 16
            inertia 0.08
            radius 0.28
            latFriction 1.2
            longFriction 1.2
            orgWheelDiameter 15
            wheelDiameter 15
            aspectRatio 60
            optimumSA 0.15
            optimumSR 0.1
            loadInfluLongFriction -30
            loadInfluLatFriction -30
            absSR 0.1
            absOffSR 0.5
            newPeriod 10
            goodPeriod 10
            weakPeriod 10
            goodFriction 1.1
            weakFriction 0.9
            badFriction 0.8
        back
            mesh tire.nod
            mass 16
            inertia 0.08
            radius 0.28
            latFriction 1.2
            longFriction 1.2
            orgWheelDiameter 15
            wheelDiameter 15
            aspectRatio 60
            optimumSA 0.15
            optimumSR 0.1
            loadInfluLongFriction -30
            loadInfluLatFriction -30
            absSR 0.1
            absOffSR 0.5
            newPeriod 10
            goodPeriod 10
            weakPeriod 10
            goodFriction 1.1
            weakFriction 0.9
            badFriction 0.8
rim
    compactRim
        meshBase rim
        diameter 15
    # The 16-inch rim, the sample coupe's own: it needs the 16-inch wheel (one inch up).
    compactRim16
        money 1100
        cash 0
        folder Car/Sample
        meshBase rim
        diameter 16
wheel
    compactWheel16
        money 1200
        cash 0
        inchUp 1
brake
    compactBrake
        discMesh disc.nod
        heatedDiscMesh discHeated.nod
        caliperFLMesh caliper.nod
        torque 2400
        frontBias 65
        eBrake 2400
headlight
    compactHeadlight
        mesh headlight.nod
        litMesh headlightLit.nod
        texture headlight.tex
        concealTime 0
taillight
    compactTaillight
        mesh taillight.nod
        litMesh taillightLit.nod
        brakeMesh taillightBrake.nod
        texture taillight.tex
dashboard
    dashboard03
        file dashboard.nod
# A freer-flowing exhaust: a few more horsepower at the top of the rev range, priced for a
# driver's first winnings. Its curve scales the engine's torque by the share of the top rpm.
exhaust
    sportExhaust
        text $part_sportExhaust
        money 600
        cash 0
        torqueCurve
            point
                rpm 0
                value 1.0
            point
                rpm 0.5
                value 1.04
            point
                rpm 1.0
                value 1.1
muffler
    sampleMuffler
        text $part_sampleMuffler
        money 8%
        cash 0
        mesh muffler.nod
        texture muffler.tex
horn
    sampleHorn
        text $part_sampleHorn
        money 5%
        refund 0
        sound sampleHorn
toy
    sampleToy
        money 300
        toy
            mesh toy.nod
            mass 0.1
            inertia
                x 1
                y 1
                z 1
            damp 0.2
            angDamp 0.2
        chain
            mesh chain.nod
            mass 0.02
            length 0.01
            count 3
            spring
                k 50
                d 1
            damp 0.1
            twistK 0.5
# Paints of the body: the stock yellow and a white.
paint
    sunYellow
        text $part_sunYellow
        money 400
        diffuse
            r 0.92
            g 0.72
            b 0.1
            a 1
    pearlWhite
        text $part_pearlWhite
        money 500
        diffuse
            r 0.92
            g 0.92
            b 0.9
            a 1
driver
    driver1
        mesh driver.nod
decal
    body
        left decalBodyLeft.nod
        right decalBodyRight.nod
    compactHeadlight
        left decalHeadlightLeft.nod
