course
    12 renamed
    20 added
