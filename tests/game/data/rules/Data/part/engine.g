# The alpha's engine, shared by any car that fits it; its data names no price.
alpha
    mass 120
