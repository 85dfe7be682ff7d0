heavy
    weight 90
