# The sky's dome and cloud layer.
mesh
    src clouds.vrt
mesh
    src dome.vrt
