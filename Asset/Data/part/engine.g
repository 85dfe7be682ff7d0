# Engines, shared by every car that installs them ("part.engine.<engine>"). Units: rpm, kg,
# kg m^2, N m; frictionCoeff in N m per rpm, displacement in cc. The tuning shop sells an engine
# to the cars near its own car's class at "money" (a car's own engine comes with it free).
sampleEngine
    text $part_sampleEngine
    icon Interface/Icon/engineFour.tex
    money 6000
    cash 0
    idleRPM 900
    peakRPM 5000
    redRPM 6500
    inertia 0.2
    mass 150
    frictionCoeff 0.007
    displacement 2000
    backfireRate 20
    soundLow sampleEngineLow
    soundHigh sampleEngineHigh
    torqueCurve
        point
            rpm 1000
            value 200
        point
            rpm 3000
            value 260
        point
            rpm 5000
            value 280
        point
            rpm 7000
            value 240
# The turbocharged engine of the sample car's turbo version, named after that car ("turbo": the
# car counts as turbocharged with it).
sampleTurbo
    turbo
    text $part_sampleTurbo
    icon Interface/Icon/engineTurbo.tex
    money 9500
    cash 0
    idleRPM 900
    peakRPM 5000
    redRPM 6500
    inertia 0.2
    mass 150
    frictionCoeff 0.007
    displacement 2000
    backfireRate 20
    soundLow sampleEngineLow
    soundHigh sampleEngineHigh
    torqueCurve
        point
            rpm 1000
            value 280
        point
            rpm 3000
            value 360
        point
            rpm 5000
            value 390
        point
            rpm 7000
            value 330
# The light hatchback's small engine: eager to rev, little torque.
compactEngine
    text $part_compactEngine
    icon Interface/Icon/engineThree.tex
    money 3000
    cash 0
    idleRPM 850
    peakRPM 5500
    redRPM 7000
    inertia 0.12
    mass 95
    frictionCoeff 0.005
    displacement 1300
    backfireRate 10
    soundLow sampleEngineLow
    soundHigh sampleEngineHigh
    torqueCurve
        point
            rpm 1000
            value 95
        point
            rpm 3000
            value 118
        point
            rpm 5500
            value 130
        point
            rpm 7500
            value 105
# The heavy estate's big engine: a lot of torque low down, done by 6,000 rpm.
tundraEngine
    text $part_tundraEngine
    icon Interface/Icon/engineSix.tex
    money 12000
    cash 0
    idleRPM 800
    peakRPM 4000
    redRPM 6000
    inertia 0.3
    mass 230
    frictionCoeff 0.009
    displacement 3500
    backfireRate 20
    soundLow sampleEngineLow
    soundHigh sampleEngineHigh
    torqueCurve
        point
            rpm 1000
            value 300
        point
            rpm 2500
            value 400
        point
            rpm 4000
            value 440
        point
            rpm 6500
            value 360
