chip
    money 4000
