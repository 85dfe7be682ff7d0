# Race rooms of the lobby.
# channelWeight: how much a room weighs in the lobby's channel list, by the car grade it admits,
# and for rooms without a grade limit.
channelWeight
    L1 1.0
    L2 1.2
    L3 1.5
    L4 2.0
    L5 2.5
    F 3.0
    unlimited 0.5
# channelGradeRestriction: the car performance a room admits around its owner's car, in percent
# of that car's performance, by performance (interpolated between the points, held beyond the
# first and the last); a wide-range room multiplies the spread by wideX.
channelGradeRestriction
    default
        200 30
        500 20
        1000 15
        2000 10
    wideX 2.0
# carGrade: the least performance rating of each car grade, best grade first (a car whose rating
# reaches none of them is below every grade).
carGrade
    L1 400
    L2 300
    L3 250
    L4 200
    L5 150
    F 0
