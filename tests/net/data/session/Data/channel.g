channelWeight
    L1 1.5
    F 3
    unlimited 0.25
channelGradeRestriction
    default
        1500 20
        500 10
    wideX 2
