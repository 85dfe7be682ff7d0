!!ARBfp1.0
# Shader/Glow.fp: the binomial average (1 4 6 4 1) / 16 of the five taps of Shader/Glow.vp,
# all read from the texture on unit 0.

TEMP sum, tap;

TEX sum, fragment.texcoord[0], texture[0], 2D;
TEX tap, fragment.texcoord[4], texture[0], 2D;
ADD sum, sum, tap;
TEX tap, fragment.texcoord[1], texture[0], 2D;
MAD sum, tap, 4, sum;
TEX tap, fragment.texcoord[3], texture[0], 2D;
MAD sum, tap, 4, sum;
TEX tap, fragment.texcoord[2], texture[0], 2D;
MAD sum, tap, 6, sum;
MUL result.color, sum, 0.0625;
END
