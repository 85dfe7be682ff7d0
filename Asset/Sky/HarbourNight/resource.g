# The harbour's night sky: the day's dome, written by coursegen with a material of its own (a dark
# blue glow, material.sky.harbourNight.dome).
mesh
    src dome.vrt
