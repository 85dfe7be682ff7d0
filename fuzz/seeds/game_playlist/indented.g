playList
    a.ogg
    a.ogg
    "b c.mp3"
