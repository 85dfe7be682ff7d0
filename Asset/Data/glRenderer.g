# Graphics profiles by OpenGL renderer text: each entry is a piece of text to look for in the
# renderer string and the profile of gfxProfile.g it selects. The first entry found wins, so the
# software renderers come before the vendor names they may contain.
llvmpipe low
softpipe low
SVGA3D low
virgl low
GeForce high
NVIDIA high
Quadro high
Radeon high
AMD high
Intel medium
