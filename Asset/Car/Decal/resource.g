# The decal pictures any car may wear (the part shop's decals, the sponsors' logos, the part
# shop's empty location and highlight), drawn by cargen at build time beside this script: kept as
# drawn, one level of rgba.
texture
    src *.tga
    format rgba
    levels 1
