# The podium of the reward window (podium.vrt, written by "stagegen exports"): a floor, a back
# wall and three steps, gold in the middle; the cars' places "carGold", "carSilver", "carBronze",
# the drivers' "driverGold", "driverSilver", "driverBronze", the race queens' "gold1", "gold2",
# "silver1", "bronze1" and the prop point "trophy". Metres, z up. camera.vra is the camera's
# flight as the window opens, ending at the window's own framing.
mesh
    src podium.vrt
file
    src camera.vra
