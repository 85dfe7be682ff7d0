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
        money 100000
    # Alice's garage: the sample car on its default parts with a paint and a body decal, a spare
    # tyre in the store, two boosters of three shots, her own driver and a race queen, and the
    # shop item that unlocks the sample car's carbon bonnet.
    garage
        slots 0
        car
            carId 101
            itemId 100
            wear 0
        part
            itemId 101
            carId 101
            type 1
            id 1
            parent 100
            flag 0
            state 1
        part
            itemId 102
            carId 101
            type 21
            id 2
            parent 100
            flag 0
            state 0
        part
            itemId 103
            carId 101
            type 37
            id 1
            parent 100
            flag 6619136
            state 0
        part
            itemId 104
            carId 0
            type 36
            id 1
            parent 0
            flag 3
            state 1
        part
            itemId 105
            carId 0
            type 36
            id 1
            parent 0
            flag 3
            state 1
        staff
            name driver1
            type 1
            id 1
            itemId 110
            days 0
            installed true
            permanent true
        staff
            name queen1
            type 0
            id 1
            itemId 111
            days 30
        driver
            itemId 110
            level 1
            experience 0
            strength 10
            concentration 12
            stamina 10
            condition 10
            spirit 8
            intelligence 9
            attraction 5
        item
            group 0
            type 10114
            code 2
            flag 0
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
    # Carol's sample car with its paint fitted.
    garage
        slots 0
        car
            carId 101
            itemId 200
            wear 0
        part
            itemId 201
            carId 101
            type 21
            id 2
            parent 200
            flag 0
            state 0
account
    name dave
    password driver
    userNumber 1004
    player
        name Dave
        licenseLevel 0
    # Dave has only just started: the sample car on its default parts.
    garage
        slots 0
        car
            carId 101
            itemId 300
            wear 0
account
    name mallory
    password spoiler
    userNumber 1005
    player
        name Mallory
        licenseLevel 1
# What renewing a contract costs, by staff type (0 race queen, 1 driver, 2 engineer) and id, as
# the game's staff data prices each member.
staffPrice ( type 0, id 1, money 1500 )
staffPrice ( type 0, id 2, money 5500 )
staffPrice ( type 1, id 1, money 5000 )
staffPrice ( type 1, id 2, money 9000 )
staffPrice ( type 1, id 3, money 0 )
staffPrice ( type 2, id 1, money 6000 )
staffPrice ( type 2, id 2, money 3500 )
