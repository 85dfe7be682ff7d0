# The second circuit's pieces, as text mesh exports written by coursegen, and its icon, drawn by
# coursegen at build time.
mesh
    src MergeCore.vrt
mesh
    src MergeFrillHigh.vrt
mesh
    src MergeFrillLow.vrt
mesh
    src Merge_less.vrt
mesh
    src NoMergeCrowds.vrt
mesh
    src NoMergeFar.vrt
mesh
    src NoMergeNear.vrt
mesh
    src PitStop.vrt
mesh
    src Signal_G.vrt
mesh
    src Signal_R.vrt
mesh
    src Signal_Y.vrt
mesh
    src miniMap.vrt
mesh
    src Cone.vrt
mesh
    src TyreStack.vrt
texture
    src icon.png
    format rgb
# The luminance maps the ground's surfaces are lit by, seen from above ("luminanceArea" in
# course.g): white by day, the lamps' pools of light by night ("N_" before the name).
texture
    src light.png
    format rgb
    clamp edge
texture
    src N_light.png
    format rgb
    clamp edge
