wet
    money 999
    cash 1
