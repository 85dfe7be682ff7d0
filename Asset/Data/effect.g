# The effects of the cars.
carEffect
    # Smoke particles per second from each wheel that smokes.
    smokeFactor 25
