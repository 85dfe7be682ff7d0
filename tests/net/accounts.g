# The test server's accounts for the network tests.
account
    name alice
    password wonderland
    userNumber 1001
    player
        name Alice
account
    name carol
    password abcdefghijklmnopq
    userNumber 1003
account
    name dave
    password diver
    userNumber 1004
    player
        name Dave
        friend Alice
        mute Mallory
        club Drifters
        clubGrade 6
account
    name erin
    password eagle
    userNumber 1005
    player
        name Erin
        friend Dave
account
    name mallory
    password spoiler
    userNumber 1006
    player
        name Mallory
