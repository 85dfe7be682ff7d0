# Accounts of the protocol test server: each with its login name, password (the first 16 bytes
# count, as the client sends them), account number and, when it has one, its player. An account
# without a player logs in as a new player. A player may name friends and mutes (by player
# name), a club with the player's grade in it (6 founder, 1 applicant) and mail waiting for
# the next login.
account
    name alice
    password wonderland
    userNumber 1001
    player
        name Alice
        licenseLevel 1
        friend Carol
        mute Mallory
        club Drifters
        clubGrade 6
        mail
            from Carol
            title Welcome
            text "See you on the track."
account
    name bob
    password builder
    userNumber 1002
account
    name carol
    password abcdefghijklmnopq
    userNumber 1003
    player
        name Carol
        licenseLevel 3
        friend Alice
        club Drifters
        clubGrade 1
account
    name mallory
    password spoiler
    userNumber 1004
    player
        name Mallory
        licenseLevel 1
