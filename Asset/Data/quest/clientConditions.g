# Objective conditions of the quests and licence tests, by id. The kind's parameters: speeds in
# km/h, durations in seconds, distances in metres, drift in points.
1
    keepSpeed
        speed 100
        duration 5
2
    trackpointSpeed
        course course.harbourLoop
        trackpoint 12
        speed 140
3
    offSurface
        validSurfaces ( road, concrete )
4
    useBrake
5
    outOfRange
        distance 150
6
    reachSpeed
        maxSpeed 180
7
    reachSpeed
        minSpeed 40
8
    drift
        current 3000
9
    drift
        total 20000
10
    lifespan
        distance 5000
