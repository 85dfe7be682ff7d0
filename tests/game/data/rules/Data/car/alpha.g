money 20000
cash 10
lifespan 900
defaultParts
    tire slick
    transmission gear1
tire
    slick
    wet
        money 50%
        cash 50%
    giant
        money 12.5%
        refund 0
paint
    red
    blue
        locked true
    gold
        visible false
# Marked global for this car only: the ecu chip.
globalParts
    ecu
        chip
