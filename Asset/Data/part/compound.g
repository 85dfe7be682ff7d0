# Premium tyres: a softer compound for a few races, bought as a consumable ("repeat" races in one
# purchase). Frictions are factors of the tyre's own; the periods (laps) of its wear.
softCompound
    text $part_softCompound
    money 900
    cash 0
    repeat 2
    longFriction 1.05
    latFriction 1.05
    newPeriod 8
    goodPeriod 8
    weakPeriod 8
