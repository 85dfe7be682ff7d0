default_rocket boost
boost
    money 1500
    repeat 3
