# Lap counts of a race: the course's maxLaps x the factor of the car grade x the factor of the
# room's race stage, truncated, at least one lap and at most maxLaps. Slower grades race fewer
# laps; the stages are listed from the shortest race to the longest.
carGrade
    L1 0.4
    L2 0.5
    L3 0.6
    L4 0.8
    L5 0.9
    F 1.0
stage
    short 0.5
    normal 1.0
    long 1.5
    endurance 2.0
