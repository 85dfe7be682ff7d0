hidden 1
