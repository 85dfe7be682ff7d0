course
    1 course.testRing
car
    101 testCoupe
    102 testRoadster
