# Premium gas: a tank of better fuel for a few races, bought as a consumable ("repeat" races in
# one purchase). Its engine torque and fuel use are factors of the car's own.
premiumFuel
    text $part_premiumFuel
    money 600
    cash 0
    repeat 3
    torque 1.03
    fuelConsumption 0.95
