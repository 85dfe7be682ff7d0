# The lobby tests' catalog: two plain courses, a dual-mode course, a random course and an id
# without course data.
course
    1 course.harbour
    2 course.pines
    3 course.twin
    4 course.random
    5 course.missing
