# The shops' preview stages, on the garage's stage files until the shops have their own.
carShop
    folder Stage/Garage
    bgMesh garage.nod
    liftMesh lift.nod
    liftMirror true
    carAdPoster material.stage.poster
    cameraTarget ( x 0, y 0, z 0.48 )
    cameraPos ( x 3.2, y -4.6, z 1.58 )
    reflection
        static material.stage.reflection
partShop
    folder Stage/Garage
    bgMesh garage.nod
    liftMesh lift.nod
    liftMirror true
    cameraTarget ( x 0, y 0, z 0.48 )
    cameraPos ( x 3.2, y -4.6, z 1.58 )
    reflection
        static material.stage.reflection
agencyShop
    folder Stage/Garage
    bgMesh garage.nod
    cameraTarget ( x 0, y 5, z 0.88 )
    cameraPos ( x 0, y -2, z 1.68 )
    reflection
        static material.stage.reflection
