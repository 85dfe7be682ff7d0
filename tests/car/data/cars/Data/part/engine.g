kitEngine
    idleRPM 800
    torqueCurve
        point
            rpm 1000
            value 100
