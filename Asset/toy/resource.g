# The tuning shop's pictures of the hanging toys ("toy/<part>_icon.tex", by the toy's catalogue
# name), drawn by cargen (tools/cargen) at build time beside this script.
texture
    src *.tga
    format rgba
    clamp edge
    mipFilter none
