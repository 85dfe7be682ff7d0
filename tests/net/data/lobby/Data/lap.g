# Lap factors by car grade; stage factors listed out of order.
carGrade
    L1 0.6
    L2 0.1
    L3 0.8
    F 1.0
stage
    long 2.0
    normal 1.0
    short 0.5
