course
    12 someCourseName
    13 otherCourseName
    7 alpha
sponsor
    1 zed
    2
    3 ace
    4 zed
ai
    -3 low
    -1 lower
empty
