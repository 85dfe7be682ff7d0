driver1
    price
        money 5000
    skills
        strength 10
        concentration 12
        stamina 13
        condition 14
        spirit 15
        intelligence 16
        attraction 17
queen1
    price
        money 8000
        cash 10
engineer1
    price
        money 9000
