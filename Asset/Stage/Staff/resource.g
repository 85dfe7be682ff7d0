# The staff figure (figure.vrt, written by "stagegen exports"): a low-poly person skinned to five
# bones, with its motions idle.vra and wave.vra and the prop trophy.vrt it can hold in its "hand".
# Metres, z up, facing -y.
mesh
    src figure.vrt
mesh
    src trophy.vrt
file
    src idle.vra
file
    src wave.vra
