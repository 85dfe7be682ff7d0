whisper
    w
    tell
    귓
reply
    r
    W
empty
