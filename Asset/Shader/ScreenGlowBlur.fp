!!ARBfp1.0
# Shader/ScreenGlowBlur.fp: one pass of the glow blur. Parameter 0 = (dx, dy, 0, 0) is the
# distance of the four diagonal taps in texture coordinates; the passes grow it (0.5, 1.5 and
# 2.5 texels), which together approach a wide Gaussian.

PARAM offset = program.env[0];
TEMP sum, tap, coordinate;

ADD coordinate, fragment.texcoord[0], offset;
TEX sum, coordinate, texture[0], 2D;
SUB coordinate, fragment.texcoord[0], offset;
TEX tap, coordinate, texture[0], 2D;
ADD sum, sum, tap;
MOV coordinate, fragment.texcoord[0];
ADD coordinate.x, coordinate.x, offset.x;
SUB coordinate.y, coordinate.y, offset.y;
TEX tap, coordinate, texture[0], 2D;
ADD sum, sum, tap;
MOV coordinate, fragment.texcoord[0];
SUB coordinate.x, coordinate.x, offset.x;
ADD coordinate.y, coordinate.y, offset.y;
TEX tap, coordinate, texture[0], 2D;
ADD sum, sum, tap;
MUL result.color, sum, 0.25;
END
