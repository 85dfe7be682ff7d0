# Materials of the fixture courses: the ground collides as road, the rest is only drawn.
test
    ground
        class standard
        collidable
        surface road
        diffuse ( color ( r 0.4, g 0.4, b 0.4 ) )
    thing
        class standard
        diffuse ( color ( r 0.8, g 0.3, b 0.2 ) )
