# Garage staff by their catalogue names: what hiring costs, a driver's skills (the player's own
# driver starts with driver1's) and weight in kg, added to the car the driver races.
driver1
    weight 75
    price
        money 5000
        cash 0
    skills
        strength 10
        concentration 12
        stamina 10
        condition 10
        spirit 8
        intelligence 9
        attraction 5
driver2
    weight 68
    price
        money 12000
        cash 20
    skills
        strength 14
        concentration 15
        stamina 13
        condition 12
        spirit 14
        intelligence 12
        attraction 9
queen1
    price
        money 8000
        cash 10
    skills
        attraction 4
# An engineer's skills come in groups, each adding to the installed driver's.
engineer1
    price
        money 9000
        cash 0
    skills
        setup
            strength 2
            stamina 3
        tuning
            concentration 1
    locked true
