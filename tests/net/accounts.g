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
