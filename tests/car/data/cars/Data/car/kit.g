# A car of the tests: no lifespan, an unknown manufacturer, a default part the catalogue does not
# know, a tuning stage, its own list of global parts and decal placements.
folder Car/Kit
manufacturer nobody
nation norland
icon kit.tex
poster poster.tex
body
    mass 900
    frontLoadRatio 55
    driveType awd
    engineLocation X
tuning
    grip
        stage2
            latFriction 1.2
defaultParts
    engine kitEngine
    tire kitTire
    transmission kitGearbox
    brake kitBrake
    bonnet unknownBonnet
tire
    kitTire
        front
            mesh tire.nod
            inertia 0.2
            optimumSA 0.2
        back
            inertia 0.3
transmission
    kitGearbox
        shiftTime 0.25
        gears
            gear
                step 0
                ratio -3
            gear
                step 1
                ratio 3
brake
    kitBrake
        discMesh disc.nod
        caliperFLMesh fl.nod
        torque 1000
    strongBrake
        torqueX 2
bonnet
    kitBonnet
        mesh bonnet.nod
globalParts
    ecu
        kitEcu
decal
    body
        left star.nod
    kitBonnet
        center bonnetStar.nod
