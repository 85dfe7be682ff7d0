rocket
    globalRocket
decal
    star
