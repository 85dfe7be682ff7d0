# The staff figures (written by "stagegen exports"): the driver (figure.vrt), the race queen
# (queen.vrt) and the engineer (engineer.vrt), low-poly people skinned to the same five bones, with
# their motions idle.vra and wave.vra and the prop trophy.vrt a figure can hold in its "hand".
# Metres, z up, facing -y.
mesh
    src figure.vrt
mesh
    src queen.vrt
mesh
    src engineer.vrt
mesh
    src trophy.vrt
file
    src idle.vra
file
    src wave.vra
