# Colours of the chat lines by kind (r, g, b and alpha, 0 to 1).
channel
    r 1.0
    g 1.0
    b 1.0
garage
    r 0.85
    g 0.90
    b 1.0
sysNormal
    r 1.0
    g 0.85
    b 0.35
sysError
    r 1.0
    g 0.35
    b 0.30
whisperFrom
    r 0.95
    g 0.55
    b 1.0
whisperTo
    r 0.75
    g 0.45
    b 0.90
invite
    r 0.45
    g 1.0
    b 0.55
follow
    r 0.40
    g 0.85
    b 1.0
notice
    r 1.0
    g 1.0
    b 0.0
club
    r 0.55
    g 1.0
    b 0.85
