circuit
    folder Course/Circuit
    maxLaps 5
dual
    folder Course/Dual
    maxLaps 4
    dualMode
last
    folder Course/Last
    maxLaps 2
