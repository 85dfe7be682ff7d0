# The sky's dome and cloud layer, and their pictures, drawn by coursegen at build time (linked in
# beside this script). The dome's own cube map has no mip chain: its 64 texels a face are
# magnified in every view the game draws (a reflection map's face too), where GL never reads a
# smaller level, and a mip-mapped filter costs a software rasteriser a level of detail per pixel.
# "sky.tex", the same faces with their mip chain, is what the garage's paint reflects, shrunk on
# a curved body. The clouds keep theirs: a small reflection map shrinks them.
mesh
    src clouds.vrt
mesh
    src dome.vrt
cubeTexture
    src sky_%s.png
    dest sky.tex
    format rgb
cubeTexture
    src sky_%s.png
    dest dome.tex
    format rgb
    mipFilter none
texture
    src clouds.tga
    format rgba
