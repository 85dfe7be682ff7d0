# Courses of the lobby tests. Circuit.display is the order the room owner steps through them;
# "nowhere" is not catalogued and "missing" has no data.
harbour
    folder Course/Harbour
    maxLaps 5
    permitted ( L1, L2, F )
pines
    folder Course/Pines
    maxLaps 3
    permitted ( L1 )
twin
    folder Course/Twin
    maxLaps 4
    dualMode
    permitted ( L1, F )
random
    folder Course/Random
    maxLaps 3
    random
    permitted ( L1, F )
Circuit
    display
        harbour
        nowhere
        random
        twin
        missing
        pines
