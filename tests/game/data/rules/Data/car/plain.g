# A car without parts of the counted types: only a rim, and the global rocket.
money 20000
cash 10
rim
    spoke
        money 700
