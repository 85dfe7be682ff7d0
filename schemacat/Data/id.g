course
    5 beta
    3 alpha
