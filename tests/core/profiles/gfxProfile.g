# Graphics profiles: configuration keys and their values.
low
    windowWidth 800
    windowHeight 600
    fullscreen false
    graphicDetail 0
    shadowLevel 0
    useShaders no
    roomMirrorRange 0.25
high
    graphicDetail 2
    fsaa 4
medium
    graphicDetail 1
