course
    7 course.lostTrack
