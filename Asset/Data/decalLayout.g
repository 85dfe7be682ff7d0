# Where a car's number and sponsor decals go in its texture: per layout (a car's "decalLayout"),
# per decal (the name of an entry of the car's "carDecal"), a rectangle in texels, rows counted
# from the top ("left", "top", "right", "bottom"). The sample car's body sides show the rows 140
# to 178 of its texture, its rear at the left edge and its front at the right.
sampleLayout
    # On the doors.
    number
        left 112
        top 142
        right 144
        bottom 174
    # Ahead of the doors, along the waist.
    sponsorFront
        left 156
        top 144
        right 236
        bottom 164
    # Behind the doors.
    sponsorRear
        left 40
        top 144
        right 80
        bottom 172
