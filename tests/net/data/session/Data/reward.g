repairPrice
    L1 1000
    L3 2500
