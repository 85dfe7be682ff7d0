# Settings of the car simulation shared by every car.
# driftPoint: when a slide scores drift points and how many (minTime ms; minAngle degrees of
# body slip; minSideVelRate and minVelRate percent of the car's estimated top speed; pointPerSec
# points per second before the factors; pointByAngle per degree of slip; pointByVel per m/s).
driftPoint
    minTime 500
    minAngle 0.2
    minSideVelRate 0.3
    minVelRate 0.3
    pointPerSec 1000
    pointByAngle 0.01
    pointByVel 0.01
simulation
    # The variant's tuning values: tyre wear (km per wear stage), collision damage thresholds,
    # the fuel tank and its use over the rev range, skid, smoke and grip biases; the default
    # tyre wear (seconds of skidding per stage, grip of the worn stages); and the toe-in
    # (degrees) of a front-driven car's rear wheels. The damage thresholds are compared squared
    # with a hit's force per kg of the cars in it at the hit's first 5 ms step (m/s^2, 200 x the
    # speed that step takes off): 20 makes a hit that takes 2 m/s off at once a hard one, paid by
    # its strength, which a car meeting a wall head-on at some 30 km/h does; 10 counts the softer
    # knocks, five of them costing 1.
    tolve
        tireWearByDistNew 10
        tireWearByDistGood 10
        tireWearByDistWeak 10
        tireWearByDistBad 10
        damageMinVel 10
        damageMaxVel 20
        fuelCapacity 50
        fuelConsumptionByRPM 2
        rearGripAid 1.1
        longSlidingFrictionBias 0.9
        tireSkidSoundBias 1
        tireSmokeBias 1
        tireSkidLongBias 1
        tireSkidLatBias 1
        defaultTireNewPeriod 10
        defaultTireGoodPeriod 10
        defaultTireWeakPeriod 10
        defaultTireGoodFriction 1.1
        defaultTireWeakFriction 0.9
        defaultTireBadFriction 0.8
        FWDrearToeIn 0
# cheatBonus: the race's handicaps of the player's car: the frontal area (m^2) added per place
# ahead of the last (frontalAreaByRank), none when the player is more than frontalAreaByRankIgnore
# metres behind the leader; and how fast the booster refills (value: seconds of booster per
# second) by the distance to the leader (dist, metres: the first entry that covers the gap).
cheatBonus
    frontalAreaByRank 0.1
    frontalAreaByRankIgnore 200
    boosterRefill
        entry
            dist 100
            value 0.5
        entry
            dist 300
            value 1.0
        entry
            dist 100000
            value 1.5
