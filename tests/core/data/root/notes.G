upper 1
