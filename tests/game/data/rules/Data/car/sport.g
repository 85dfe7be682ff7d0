money 30000
cash 20
refund 0
paint
    red
# The global wet tyre fits this car.
globalParts
    tire
        wet
