# The client's user interface. Every definition under "client" has an "id" by which the game
# finds it: the seven scenes ("logo", "login", "newGarage", "license", "racing", "replay",
# "debug") and the styles their widgets fall back on. A scene gives its virtual screen
# ("dimension", in UI units), its cameras and its top-level windows, each named by its class.
client
    style
        id label
        font default
        align left
        fgColor "#FFFFFFFF"
    style
        id button
        font default
        align center
        fgColor "#FFFFFFFF"
        sound sound.click
    style
        id tooltip
        font small
        fgColor "#202020FF"
        bgColor "#F0F0E0E8"
    scene
        id logo
        dimension ( 1024, 768 )
        versionWindow
            id versionWin
            bounds
                x 872
                y 8
                width 144
                height 20
            label
                id version
                style label
                align right
                font small
    scene
        id login
        dimension ( 1024, 768 )
        tooltip
            style tooltip
        fixed
            posX 0
            posY -12
            posZ 3
            lookAtX 0
            lookAtY 0
            lookAtZ 1
            upX 0
            upY 0
            upZ 1
        window
            id loginWin
            popup modal
            focus account
            bounds
                x 352
                y 260
                width 320
                height 180
            label
                id accountLabel
                bounds
                    x 20
                    y 120
                    width 100
                    height 24
            label
                id passwordLabel
                bounds
                    x 20
                    y 80
                    width 100
                    height 24
        versionWindow
            id versionWin
            bounds
                x 872
                y 8
                width 144
                height 20
            label
                id version
                style label
                align right
                font small
    scene
        id newGarage
        dimension ( 1024, 768 )
        tooltip
            style tooltip
        render
            car car.sample
        camera
            sequence
                fps 30
                key
                    frame 0
                    x 0
                    y -6
                    z 1.6
                    rotx -80
                key
                    frame 300
                    x 4.5
                    y -4.5
                    z 1.4
                    rotx -82
                    rotz -45
                key
                    frame 600
                    x 6
                    y 0
                    z 1.8
                    rotx -78
                    rotz -90
        newGarageWindow
            id garageWin
            bounds
                x 0
                y 0
                width 1024
                height 96
        myCarListWindow
            id myCarListWin
            bounds
                x 8
                y 104
                width 240
                height 560
        carInfoWindow
            id carInfoWin
            bounds
                x 776
                y 104
                width 240
                height 320
    scene
        id license
        dimension ( 1024, 768 )
        newLicenseWindow
            id licenseWin
            bounds
                x 192
                y 120
                width 640
                height 520
    scene
        id racing
        dimension ( 1024, 768 )
        rankWindow
            id rankWin
            bounds
                x 8
                y 520
                width 200
                height 240
        resultsWindow
            id resultsWin
            bounds
                x 212
                y 184
                width 600
                height 400
        rewardWindow
            id rewardWin
            bounds
                x 312
                y 234
                width 400
                height 300
    scene
        id replay
        dimension ( 1024, 768 )
        replayOptionWindow
            id replayOptionWin
            bounds
                x 784
                y 8
                width 232
                height 360
    scene
        id debug
        dimension ( 1024, 768 )
        fixed
            posX 10
            posY -10
            posZ 6
            lookAtX 0
            lookAtY 0
            lookAtZ 0
            upX 0
            upY 0
            upZ 1
        debugWin
            id debugWin
            bounds
                x 8
                y 8
                width 320
                height 200
        versionWindow
            id versionWin
            bounds
                x 872
                y 8
                width 144
                height 20
            label
                id version
                style label
                align right
                font small
