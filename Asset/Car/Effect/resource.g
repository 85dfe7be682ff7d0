# The sprites of what the wheels throw up (smoke, dust, grit), drawn by cargen at build time beside
# this script; their alpha is their shape. One level, as every car picture: they are soft enough
# not to shimmer far away.
texture
    src *.tga
    format rgba
    levels 1
