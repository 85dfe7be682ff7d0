# OpenGL renderer texts to graphics profiles; the first entry found in the text wins.
GeForce high
Radeon high
llvmpipe low
softpipe missing
Mesa medium
