# Courses of the course data tests.
full
    folder Course/Full
    icon full.tex
    skyBox boxName
    luminanceMap lum.tex
    maxLaps 5
    random
    dualMode
    permitted ( L2, F, X9, l3 )
    jumpMode
        jump 3
        start 7
        expire 9000
    sky
        day sunny
        night starry
    fog
        day
            start 0.1
            end 0.8
            color
                r 0.5
                g 0.6
                b 0.7
        night
            start 0.05
            end 0.4
            density 0.5
    pitStop
        mesh pit.nod
    miniMap
        mesh map.nod
        up
            x 0
            y 3
            z 4
    dynamicMesh
        barrel.nod
        cone.nod
    animation
        flag
            type trans
            mesh flag.nod
            anim flag.vra
    restStates
        barrel1
            pos ( x 1, y 2, z 3 )
            ori ( w 1, x 0, y 0, z 0 )
        barrel1
            pos ( x 4, y 5, z 6 )
            ori ( w 0, x 0, y 0, z 1 )
        cone1
            pos ( x 7, y 8, z 9 )
    drift
    surface ( grass, SAND, bogus )
    openingCamera
        sequence
            fps 30
            key ( frame 0, x 1, y 2, z 3, target grid2 )
        shot
            fps 10
            key ( frame 0, target first )
    openingCameraDual
        sequence
            fps 25
            circle ( center myCar, endFrame 50, offset ( x 1, y 2, z 3 ) )
plain
    folder Course/Plain
Random
    folder Course/Random
dualWithout
    folder Course/Dual
    dualMode
    openingCamera
        sequence
            fps 30
            key ( frame 0 )
driftAll
    folder Course/All
    drift
    surface ( all, road )
driftNoSurface
    folder Course/NoSurface
    drift
fogNightOnly
    folder Course/FogNight
    fog
        night
            start 0.1
            end 0.2
fixture
    folder Course/Fixture
    sky
        day fixtureSky
    fog
        day
            start 0.1
            end 0.5
            density 0.7
            color ( r 0.2, g 0.3, b 0.4 )
    pitStop
        mesh pitstop.nod
    dynamicMesh
        barrel.nod
    animation
        flag
            type trans
            mesh flag.nod
            anim flag.vra
    restStates
        barrel2
            pos ( x 1, y 2, z 3 )
            ori ( w 0, x 0, y 0, z 1 )
    openingCamera
fixtureDark
    folder Course/FixtureDark
    dynamicMesh
        twoLocators.nod
        broken.vrt
    animation
        broken
            type trans
            mesh noLocator.nod
            anim flag.vra
    openingCamera
