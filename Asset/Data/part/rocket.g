# Rockets: a boost of a few seconds that any car can fire; "repeat" shots come in one purchase.
nitroShot
    money 1500
    cash 0
    repeat 3
