basePoint
    0 5
    1 100
    2 90
    3 80
    4 70
    5 60
    6 50
    7 40
    8 30
    9 20
    10 15
    11 10
    12 7
jumpPoint
    0 0
    1 1
    2 2
    3 3
    4 4
    5 5
    6 6
    7 7
    8 8
    9 9
    10 10
    11 11
    12 12
finishBonus 120
carClassBonus
    L1 50
    L2 60
lapBonus
    0 100
    1 150
courseBonus
    1 110
    2 120
teamBonus
    2
        110
        90
driftPoint
    multiply 0.001
    max 0
expPoint
    0 0
    1 1
    2 2
    3 3
    4 4
    5 5
    6 6
    7 7
    8 8
    9 9
    10 10
    11 11
    12 12
jackpot
    seed 1
    bonus
        min 1
        max 1
        reward
            money 100
            car car.alpha
            part
                type rocket
                id boost
    bonus
        min 1
        max 5
        reward
            money 7
driverExpRatio 0.5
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
driverExpValue 100
refundRatio
    car 40
    part 30
