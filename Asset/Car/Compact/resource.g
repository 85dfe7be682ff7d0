# The light front-driven hatchback's parts, as text mesh exports written by cargen (tools/cargen).
mesh
    src body.vrt
mesh
    src caliper.vrt
mesh
    src chain.vrt
mesh
    src dashboard.vrt
mesh
    src decalBodyLeft.vrt
mesh
    src decalBodyRight.vrt
mesh
    src decalHeadlightLeft.vrt
mesh
    src disc.vrt
mesh
    src discHeated.vrt
mesh
    src driver.vrt
mesh
    src headlight.vrt
mesh
    src headlightLit.vrt
mesh
    src hub.vrt
mesh
    src muffler.vrt
mesh
    src rim_H.vrt
mesh
    src rim_L.vrt
mesh
    src roomMirrorFrame.vrt
mesh
    src roomMirrorMask.vrt
mesh
    src taillight.vrt
mesh
    src taillightBrake.vrt
mesh
    src taillightLit.vrt
mesh
    src tire.vrt
mesh
    src toy.vrt
# The car's pictures, drawn by cargen at build time beside this script: kept as drawn, one level
# of rgba, as the sample car's are.
texture
    src *.tga
    format rgba
    levels 1
