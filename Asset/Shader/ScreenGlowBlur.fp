!!ARBfp1.0
# Shader/ScreenGlowBlur.fp: the second half of the glow blur, along y. Parameter 0 = one texel
# along y in texture coordinates; the picture on unit 0 is read texel by texel (nearest
# sampling), 13 texels with the weights of ScreenGlowReduce.fp.

PARAM step = program.env[0];
PARAM minusSix = { -6, -6, -6, -6 };
TEMP coordinate, tap, sum;

MAD coordinate, step, minusSix, fragment.texcoord[0];
TEX tap, coordinate, texture[0], 2D;
MUL sum, tap, 0.015625;
ADD coordinate, coordinate, step;
TEX tap, coordinate, texture[0], 2D;
MAD sum, tap, 0.0625, sum;
ADD coordinate, coordinate, step;
TEX tap, coordinate, texture[0], 2D;
MAD sum, tap, 0.09375, sum;
ADD coordinate, coordinate, step;
TEX tap, coordinate, texture[0], 2D;
MAD sum, tap, 0.078125, sum;
ADD coordinate, coordinate, step;
TEX tap, coordinate, texture[0], 2D;
MAD sum, tap, 0.078125, sum;
ADD coordinate, coordinate, step;
TEX tap, coordinate, texture[0], 2D;
MAD sum, tap, 0.109375, sum;
ADD coordinate, coordinate, step;
TEX tap, coordinate, texture[0], 2D;
MAD sum, tap, 0.125, sum;
ADD coordinate, coordinate, step;
TEX tap, coordinate, texture[0], 2D;
MAD sum, tap, 0.109375, sum;
ADD coordinate, coordinate, step;
TEX tap, coordinate, texture[0], 2D;
MAD sum, tap, 0.078125, sum;
ADD coordinate, coordinate, step;
TEX tap, coordinate, texture[0], 2D;
MAD sum, tap, 0.078125, sum;
ADD coordinate, coordinate, step;
TEX tap, coordinate, texture[0], 2D;
MAD sum, tap, 0.09375, sum;
ADD coordinate, coordinate, step;
TEX tap, coordinate, texture[0], 2D;
MAD sum, tap, 0.0625, sum;
ADD coordinate, coordinate, step;
TEX tap, coordinate, texture[0], 2D;
MAD sum, tap, 0.015625, sum;
MOV result.color, sum;
END
