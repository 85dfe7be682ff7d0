channelWeight
    L1 1.5
    F 3
    unlimited 0.25
# Restriction percentages by car performance, listed out of order.
channelGradeRestriction
    default
        1500 20
        500 10
        5000 150
    wideX 2
