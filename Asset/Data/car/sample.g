# The sample car: a front-engined, rear-driven coupe. Its node is "car.sample"; its parts are
# its own ("car.sample.<part type>.<part>"), named by defaultParts, but for the engine, which like
# every engine lives in part/engine.g. Files are under the folder below; their meshes and
# textures arrive with the car's presentation. Units: kg, m, N m, rpm; frontLoadRatio and
# frontBias in percent, shiftTime in seconds, camber in degrees.
folder Car/Sample
manufacturer tarvenne
nation norland
icon icon.tex
dynamicTexture sample.tex
# The race number and the sponsors' logos painted into the car's texture (Data/decalLayout.g
# places them, Data/sponsor.g names the logos); the number is the car's grid place in a race.
decalLayout sampleLayout
decalNumberPlate numberPlate.tex
carDecal
    number
        type 1
    sponsorFront
        type 2
        sponsor blueWave
        shape strip
    sponsorRear
        type 2
        sponsor redArrow
lifespan 1000
# The shop price, in money alone (an offline driver never holds cash); parts priced in
# percent are a share of it. Default parts cost nothing.
money 20000
cash 0
fuelConsumption 1.0
body
    mesh body.nod
    mass 1150
    frontLoadRatio 55
    cgHeight 0.5
    aeroCd 0.30
    downforceCd 0.10
    aeroHeight 0.7
    frontalArea 2.0
    inertia
        x 2000
        y 500
        z 2200
    engineLocation F
    driveType RWD
    rollCenterBack 0
    camber
        front 0
        back 0
# Where the parts' own textures go in the car's 256 x 256 texture (rows from the top, on the
# 4 x 4 grid); the body's paint panel fills the lower half.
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
    engine sampleEngine
    clutch sampleClutch
    transmission sampleGearbox
    suspension sampleSuspension
    tire sampleTire
    rim sampleRim
    brake sampleBrake
    headlight sampleHeadlight
    taillight sampleTaillight
    roomMirror roomMirror01
    dashboard dashboard01
clutch
    sampleClutch
        torqueX 1
        shiftTimeX 1
transmission
    sampleGearbox
        mass 0
        shiftTime 0.2
        differentialRatio 4.0
        drivelineFric
            point
                rpm 0
                value 12
            point
                rpm 400
                value 52
            point
                rpm 1400
                value 130
        gears
            gear
                step 0
                ratio -3.2
            gear
                step 1
                ratio 3.5
            gear
                step 2
                ratio 2.2
            gear
                step 3
                ratio 1.5
            gear
                step 4
                ratio 1.1
            gear
                step 5
                ratio 0.7
suspension
    sampleSuspension
        front
            springCoeff 40000
            dampBound 2000
            dampRebound 4000
            maxDisp 0.25
            hubMesh hub.nod
        back
            springCoeff 30000
            dampBound 2000
            dampRebound 4000
            maxDisp 0.25
            hubMesh hub.nod
tire
    sampleTire
        front
            mesh tire.nod
            mass 20
            inertia 0.1
            radius 0.3
            latFriction 1.3
            longFriction 1.3
            orgWheelDiameter 16
            wheelDiameter 16
            aspectRatio 55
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
            mass 20
            inertia 0.1
            radius 0.3
            latFriction 1.3
            longFriction 1.3
            orgWheelDiameter 16
            wheelDiameter 16
            aspectRatio 55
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
    sampleRim
        meshBase rim
        diameter 16
    # The 17-inch rim: it needs the 17-inch wheel (one inch up), which refits the tyre to it.
    sampleRim17
        money 1400
        cash 0
        meshBase rim17
        diameter 17
wheel
    sampleWheel17
        money 1600
        cash 0
        inchUp 1
brake
    sampleBrake
        discMesh disc.nod
        heatedDiscMesh discHeated.nod
        caliperFLMesh caliper.nod
        torque 3000
        frontBias 60
        eBrake 3000
headlight
    sampleHeadlight
        mesh headlight.nod
        litMesh headlightLit.nod
        texture headlight.tex
        concealTime 0
taillight
    sampleTaillight
        mesh taillight.nod
        litMesh taillightLit.nod
        brakeMesh taillightBrake.nod
        texture taillight.tex
dashboard
    dashboard01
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
# Bonnets for the shop: the plain one, and a lighter carbon one the shop sells only once an item
# unlocks it. Decals at the bonnet locations sit on the bonnet they were made for.
bonnet
    sampleBonnet
        text $part_sampleBonnet
        money 800
        cash 0
    carbonBonnet
        text $part_carbonBonnet
        locked true
        money 4000
        cash 0
# Parts the car can take besides its defaults: twin tail pipes (their mouths "loc_boost1" and
# "loc_boost2" are where boost flames burn), a horn, and a dice hanging from the roof on a chain.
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
# Paints of the body; an AI opponent's car gets one of the unlocked ones at random.
paint
    pearlWhite
        text $part_pearlWhite
        money 500
        diffuse
            r 0.92
            g 0.92
            b 0.9
            a 1
    racingRed
        text $part_racingRed
        money 800
        diffuse
            r 0.78
            g 0.12
            b 0.1
            a 1
    midnightBlue
        text $part_midnightBlue
        money 1200
        diffuse
            r 0.1
            g 0.14
            b 0.4
            a 1
        locked true
# The driver figure, installed with a driver from the staff (whose weight the car then carries).
driver
    driver1
        mesh driver.nod
# Where decals sit: per part that carries them ("body", or the installed part's name), the
# placement node of each location.
decal
    body
        left decalBodyLeft.nod
        right decalBodyRight.nod
    sampleHeadlight
        left decalHeadlightLeft.nod
