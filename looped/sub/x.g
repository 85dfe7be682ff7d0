x 1
