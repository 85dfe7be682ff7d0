client
    scene
        id debug
        window
            id debugWin
    scene
        id plain
        dimension ( 640, 480 )
