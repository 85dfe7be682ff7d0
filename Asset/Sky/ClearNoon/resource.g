# The sky's dome and cloud layer, and their pictures, drawn by coursegen at build time (linked in
# beside this script): the dome's cube map and the clouds keep their full mip chains.
mesh
    src clouds.vrt
mesh
    src dome.vrt
cubeTexture
    src sky_%s.png
    dest sky.tex
    format rgb
texture
    src clouds.tga
    format rgba
