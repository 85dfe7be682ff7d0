# Championships: series of offline races against AI cars. "NonTunePart" lists the parts whose
# presence makes a car count as tuned. Each championship names its courses (one race each), its
# AI field, the prize of a race by place, the finish rewards of the championship's medal, and the
# cars it admits: under "limited" an empty list admits every car, a number with "over" is a lower
# bound, one without an upper bound (kg, horsepower, cc).
NonTunePart
    2
harbourCup
    title str_champ_harbour_cup
    laps 0
    series true
    course
        harbourLoop
        pineValley
    ai
        count 3
        skill ( min 0.8, max 1.0 )
        aggressive ( min 0.5, max 1.0 )
        carGrade ( min 0.5, max 1.5 )
    reward ( gold 3000, silver 2000, bronze 1000 )
    finishReward
        gold
            money 10000
            part ( type rocket, id nitroShot )
        silver
            money 5000
        bronze
            money 2000
    limited
        license none
        drivetrain ( FR )
        turbo
        weight
            800
                over
            2000
        class
        car
        maker
        nation
        horsepower
        displacement
        tuned
