# Engines, shared by every car that installs them ("part.engine.<engine>"). Units: rpm, kg,
# kg m^2, N m; frictionCoeff in N m per rpm, displacement in cc.
sampleEngine
    icon Interface/sample.tex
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
# The turbocharged engine of the sample car's turbo version, named after that car.
sampleTurbo
    icon Interface/sample.tex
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
