# The sprites of what the wheels throw up (smoke, dust, grit), drawn by cargen at build time beside
# this script; their alpha is their shape, mipmapped for the far ones.
texture
    src *.tga
    format rgba
