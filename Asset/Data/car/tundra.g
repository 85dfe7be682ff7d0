# The heavy estate: a big, tall car with a large engine driving all four wheels, sold once the
# beginner's licence is held with gold (Data/licenseReward.g unlocks it). Its node is
# "car.tundra"; its parts are its own ("car.tundra.<part type>.<part>"), named by defaultParts, but
# for the engine (part/engine.g) and the room mirror (part/roomMirror.g). Files are under the
# folder below, drawn by cargen. Units: kg, m, N m, rpm; frontLoadRatio and frontBias in percent,
# shiftTime in seconds, camber in degrees.
folder Car/Tundra
manufacturer tarvenne
nation norland
icon icon.tex
dynamicTexture tundra.tex
lifespan 1200
# Wrestling the heavy estate tires its driver: strength lost every race frame (the other skills
# fall to three fifths once it is spent).
fatigueRate 1
# The shop price, in money alone (an offline driver never holds cash); parts priced in
# percent are a share of it. Default parts cost nothing. The dealer sells it only once an item
# unlocks it.
money 32000
cash 0
locked true
fuelConsumption 1.4
body
    mesh body.nod
    mass 1780
    frontLoadRatio 52
    cgHeight 0.5
    aeroCd 0.34
    downforceCd 0.05
    aeroHeight 0.9
    frontalArea 2.4
    inertia
        x 3200
        y 800
        z 3500
    engineLocation F
    driveType AWD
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
    engine tundraEngine
    clutch tundraClutch
    transmission tundraGearbox
    suspension tundraSuspension
    tire tundraTire
    rim tundraRim
    brake tundraBrake
    headlight tundraHeadlight
    taillight tundraTaillight
    roomMirror roomMirror04
    dashboard dashboard04
    paint forestGreen
clutch
    tundraClutch
        torqueX 1
        shiftTimeX 1
transmission
    tundraGearbox
        mass 0
        shiftTime 0.2
        differentialRatio 3.9
        drivelineFric
            point
                rpm 0
                value 18
            point
                rpm 400
                value 70
            point
                rpm 1400
                value 170
        gears
            gear
                step 0
                ratio -3.0
            gear
                step 1
                ratio 3.4
            gear
                step 2
                ratio 2.0
            gear
                step 3
                ratio 1.35
            gear
                step 4
                ratio 1.0
            gear
                step 5
                ratio 0.78
suspension
    tundraSuspension
        front
            springCoeff 58000
            dampBound 3000
            dampRebound 6000
            maxDisp 0.3
            hubMesh hub.nod
        back
            springCoeff 52000
            dampBound 3000
            dampRebound 6000
            maxDisp 0.3
            hubMesh hub.nod
tire
    tundraTire
        front
            mesh tire.nod
            mass 28
            inertia 0.16
            radius 0.36
            latFriction 1.15
            longFriction 1.15
            orgWheelDiameter 18
            wheelDiameter 18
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
            mass 28
            inertia 0.16
            radius 0.36
            latFriction 1.15
            longFriction 1.15
            orgWheelDiameter 18
            wheelDiameter 18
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
    tundraRim
        meshBase rim
        diameter 18
    # The 19-inch rim (the sample coupe's 17-inch pattern): it needs the 19-inch wheel (one inch
    # up).
    tundraRim19
        money 2000
        cash 0
        folder Car/Sample
        meshBase rim17
        diameter 19
wheel
    tundraWheel19
        money 2400
        cash 0
        inchUp 1
brake
    tundraBrake
        discMesh disc.nod
        heatedDiscMesh discHeated.nod
        caliperFLMesh caliper.nod
        torque 4400
        frontBias 58
        eBrake 4400
headlight
    tundraHeadlight
        mesh headlight.nod
        litMesh headlightLit.nod
        texture headlight.tex
        concealTime 0
taillight
    tundraTaillight
        mesh taillight.nod
        litMesh taillightLit.nod
        brakeMesh taillightBrake.nod
        texture taillight.tex
dashboard
    dashboard04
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
# Paints of the body: the stock green and a dark grey.
paint
    forestGreen
        text $part_forestGreen
        money 600
        diffuse
            r 0.14
            g 0.36
            b 0.22
            a 1
    graphite
        text $part_graphite
        money 900
        diffuse
            r 0.2
            g 0.21
            b 0.23
            a 1
driver
    driver1
        mesh driver.nod
decal
    body
        left decalBodyLeft.nod
        right decalBodyRight.nod
    tundraHeadlight
        left decalHeadlightLeft.nod
