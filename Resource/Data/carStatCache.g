speed 1
