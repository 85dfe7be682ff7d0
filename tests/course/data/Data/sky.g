sunny
    folder Sky/Sunny
    composedOf
        dome
            mesh dome.nod
        clouds
            mesh /clouds.nod
            dynamic
                rotV 90
starry
    folder Sky/Starry/
    composedOf
        stars
            mesh stars.nod
            dynamic
fixtureSky
    folder Sky/Fixture
    composedOf
        dome
            mesh dome.nod
        spin
            mesh spin.nod
            dynamic
                rotV 30
