names
    gm
