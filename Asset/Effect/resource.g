# The headlights' beam that a car at night throws on the road in front of it, drawn by
# make_engine_textures: s across the car (4 m either side), t along it (from the car's middle to
# 20 m ahead). Clamped to its edges, whose texels are black, so nothing outside the patch is lit.
texture
    src headLight.png
    format rgb
    clamp edge
