rocket
    boost
