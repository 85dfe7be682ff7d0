client
    scene
        id debug
        window
            id debugWin
    scene
        id plain
        dimension ( 640, 480 )
    scene
        id model
        fixed
            posY -3
            posZ 2
            upZ 1
        render
            file Model/missing.nod
    scene
        id broken
        fixed
            posY -3
            posZ 2
            upZ 1
        render
            file Model/truncated.vrt
