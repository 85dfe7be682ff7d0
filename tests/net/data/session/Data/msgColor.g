channel
    r 1
    g 0.5
    b 0.25
sysError
    r 1
    a 0.5
club
    b 1
unknownKind
    g 1
