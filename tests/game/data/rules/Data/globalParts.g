rocket
    boost
tire
    wet
