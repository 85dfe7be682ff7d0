# How a race result turns into points, prize money and experience offline (online the channel
# server sends the same records). Ranks are keys 1..12 from the winner of a full race (the last
# racer always gets 12; 0 is a race not finished); bonuses are percentages of the base points.
# The points are the prize money: winning the quick race against three AI cars pays about 1,500,
# the last of four about 700, so a paint is one race away, a hired hand one to six and a new car
# ten to twenty.
basePoint
    0 0
    1 1200
    2 1000
    3 860
    4 740
    5 640
    6 560
    7 500
    8 450
    9 400
    10 320
    11 250
    12 200
jumpPoint
    0 0
    1 150
    2 130
    3 115
    4 100
    5 90
    6 80
    7 70
    8 62
    9 55
    10 50
    11 45
    12 40
# Paid on top when the whole distance was driven.
finishBonus 120
carClassBonus
    L1 20
    L2 30
    L3 40
    L4 50
    L5 60
    F 80
# By race stage (the lap factor of lap.g).
lapBonus
    0 100
    1 120
    2 150
# By the "difficulty" level of a course (course.g).
courseBonus
    1 100
    2 110
    3 125
teamBonus
    2
        110
        90
    3
        110
        100
        90
driftPoint
    multiply 0.001
    max 0
expPoint
    0 0
    1 60
    2 52
    3 46
    4 40
    5 36
    6 32
    7 28
    8 25
    9 22
    10 20
    11 18
    12 16
# Now and then, after an offline quick race: a draw between 1 and seed picks the first bonus
# whose range holds it.
jackpot
    seed 100
    bonus
        min 1
        max 60
        reward
            money 5000
    bonus
        min 61
        max 90
        reward
            part
                type rocket
                id nitroShot
    bonus
        min 91
        max 100
        reward
            car car.sampleTurbo
# Experience is a share of the points: a driver gains about 40 in a won race, so the second
# level comes after five or so.
carExpRatio 0.1
driverExpRatio 0.025
# The team race: points per rank 1..12 (5 more for finishing within 5 s of the one ahead).
teamPoint
    1 20
    2 16
    3 13
    4 11
    5 9
    6 7
    7 6
    8 5
    9 4
    10 3
    11 2
    12 1
# A driver of level n has needed driverExpValue x (2 + 3 + ... + n) experience.
driverExpValue 100
# What selling gives back, in percent of the price.
refundRatio
    car 40
    part 30
repairPrice
    L1 3000
    L2 5000
    L3 8000
    L4 10000
    L5 20000
    F 20000
