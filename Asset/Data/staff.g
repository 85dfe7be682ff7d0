# Garage staff by their catalogue names: what hiring costs, a driver's skills (the player's own
# driver starts with driver1's) and weight in kg, added to the car the driver races. Hiring is
# paid in money alone: an offline driver earns money from races and licences and never any cash,
# so a member is a few race wins away (a win of the quick race pays about 1,500).
driver1
    name kenji
    # The figure and its motions in the garage, the agency and on the podium (Stage/Staff).
    folder Stage/Staff
    mesh figure.nod
    animation
        garage
            "idle.vra"
                ratio 0.7
                followedBy ( "wave.vra" ( ratio 1 ) )
            "wave.vra" ( ratio 0.3 )
        shop
            "idle.vra" ( ratio 1 )
    period 10
    age 27
    country country_japan
    height 176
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
        base concentration
        merits
            concentration
            strength
driver2
    name lena
    # The figure and its motions in the garage, the agency and on the podium (Stage/Staff).
    folder Stage/Staff
    mesh figure.nod
    animation
        garage
            "idle.vra"
                ratio 0.7
                followedBy ( "wave.vra" ( ratio 1 ) )
            "wave.vra" ( ratio 0.3 )
        shop
            "idle.vra" ( ratio 1 )
    period 7
    age 24
    country country_germany
    height 168
    weight 68
    price
        money 9000
        cash 0
    skills
        strength 14
        concentration 15
        stamina 13
        condition 12
        spirit 14
        intelligence 12
        attraction 9
        base stamina
        merits
            stamina
            spirit
queen1
    name mina
    # The figure and its motions in the garage, the agency and on the podium (Stage/Staff).
    folder Stage/Staff
    mesh queen.nod
    animation
        garage
            "idle.vra"
                ratio 0.7
                followedBy ( "wave.vra" ( ratio 1 ) )
            "wave.vra" ( ratio 0.3 )
        shop
            "idle.vra" ( ratio 1 )
    period 5
    price
        money 1500
        cash 0
    skills
        attraction 4
# An engineer's skills come in groups, each adding to the installed driver's.
engineer1
    name boris
    # The figure and its motions in the garage, the agency and on the podium (Stage/Staff).
    folder Stage/Staff
    mesh engineer.nod
    animation
        garage
            "idle.vra"
                ratio 0.7
                followedBy ( "wave.vra" ( ratio 1 ) )
            "wave.vra" ( ratio 0.3 )
        shop
            "idle.vra" ( ratio 1 )
    period 8
    price
        money 6000
        cash 0
    skills
        setup
            strength 2
            stamina 3
        tuning
            concentration 1
# A second of each kind for the agency, and the figure the AI opponents drive with (never offered).
queen2
    name sora
    # The figure and its motions in the garage, the agency and on the podium (Stage/Staff).
    folder Stage/Staff
    mesh queen.nod
    animation
        garage
            "idle.vra"
                ratio 0.7
                followedBy ( "wave.vra" ( ratio 1 ) )
            "wave.vra" ( ratio 0.3 )
        shop
            "idle.vra" ( ratio 1 )
    price
        money 5500
        cash 0
    skills
        attraction 7
engineer2
    name otto
    # The figure and its motions in the garage, the agency and on the podium (Stage/Staff).
    folder Stage/Staff
    mesh engineer.nod
    animation
        garage
            "idle.vra"
                ratio 0.7
                followedBy ( "wave.vra" ( ratio 1 ) )
            "wave.vra" ( ratio 0.3 )
        shop
            "idle.vra" ( ratio 1 )
    period 12
    price
        money 3500
        cash 0
    skills
        brakes
            condition 2
            intelligence 2
driver3
    name robo
    # The figure and its motions in the garage, the agency and on the podium (Stage/Staff).
    folder Stage/Staff
    mesh figure.nod
    animation
        garage
            "idle.vra"
                ratio 0.7
                followedBy ( "wave.vra" ( ratio 1 ) )
            "wave.vra" ( ratio 0.3 )
        shop
            "idle.vra" ( ratio 1 )
    isAI
    age 1
    height 180
    weight 70
    price
        money 0
        cash 0
    skills
        strength 10
        concentration 10
        stamina 10
        condition 10
        spirit 10
        intelligence 10
        attraction 0
