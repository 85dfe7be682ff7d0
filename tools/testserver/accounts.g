# Accounts of the protocol test server: each with its login name, password (the first 16 bytes
# count, as the client sends them), account number and, when it has one, its player. An account
# without a player logs in as a new player.
account
    name alice
    password wonderland
    userNumber 1001
    player
        name Alice
        licenseLevel 1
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
account
    name dave
    password driver
    userNumber 1004
    player
        name Dave
        licenseLevel 0
