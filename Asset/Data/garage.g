# The stages of the garage's preview: "Garage01" behind the garage window, "Channel" behind the
# race room. folder, bgMesh and liftMesh name the stage files (Stage/Garage); the camera keeps
# between cameraDistance and cameraHeight (metres from cameraTarget) and starts at cameraPos;
# liftMirror: the lift's turntable mirrors the stage; reflection.static is the material whose
# emissive map the cars' paint reflects when the cube map is not rendered.
Garage01
    folder Stage/Garage
    bgMesh garage.nod
    liftMesh lift.nod
    lightPos ( x 0.3, y 0.4, z 0.866 )
    lightAmbient ( r 0.42, g 0.42, b 0.46 )
    cameraDistance ( min 3.5, max 7.0 )
    cameraHeight ( min -0.5, max 2.5 )
    cameraTarget ( x 0, y 0, z 0.48 )
    cameraPos ( x -3.2, y 4.6, z 1.58 )
    cameraFOV 45
    liftMirror true
    reflection
        static material.stage.reflection
Channel
    folder Stage/Garage
    bgMesh garage.nod
    lightPos ( x 0.3, y 0.4, z 0.866 )
    lightAmbient ( r 0.42, g 0.42, b 0.46 )
    # From above the back of the grid, so that no row of cars hides the one before it.
    cameraDistance ( min 8.0, max 18.0 )
    cameraHeight ( min 2.0, max 10.0 )
    cameraTarget ( x 0, y 0.5, z -0.12 )
    cameraPos ( x 0, y -11.0, z 7.88 )
    cameraFOV 45
    reflection
        static material.stage.reflection
