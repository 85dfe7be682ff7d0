!!ARBfp1.0
# Shader/ScreenGlowReduce.fp: the bright part of the picture for the glow (bloom) filter, spread
# along x by the first half of the glow's blur.
# The half-size picture on unit 0 is read texel by texel (nearest sampling), 13 texels along x.
# Parameter 0 = (threshold, strength, 0, 0): what lies above the threshold is kept, stretched
# back to the full range; the strength becomes the alpha with which the glow is added.
# Parameter 1 = one texel along x in texture coordinates.
# The weights (1 4 6 5 5 7 8 7 5 5 6 4 1) / 64 are those of three box blurs in a row, of
# 2 texels (reach 0.5), then 2 + 2 texels 3 apart (reach 1.5), then 2 + 2 texels 5 apart
# (reach 2.5); the same along y in ScreenGlowBlur.fp gives the whole blur in two passes.

PARAM glow = program.env[0];
PARAM step = program.env[1];
PARAM minusSix = { -6, -6, -6, -6 };
TEMP range, coordinate, tap, sum;

# range.x = 1 / (1 - threshold), range.y = -threshold / (1 - threshold)
SUB range.x, 1, glow.x;
MAX range.x, range.x, 0.0625;
RCP range.x, range.x;
MUL range.y, glow.x, range.x;
MOV range.y, -range.y;
MAD coordinate, step, minusSix, fragment.texcoord[0];
TEX tap, coordinate, texture[0], 2D;
MAD_SAT tap, tap, range.x, range.y;
MUL sum, tap, 0.015625;
ADD coordinate, coordinate, step;
TEX tap, coordinate, texture[0], 2D;
MAD_SAT tap, tap, range.x, range.y;
MAD sum, tap, 0.0625, sum;
ADD coordinate, coordinate, step;
TEX tap, coordinate, texture[0], 2D;
MAD_SAT tap, tap, range.x, range.y;
MAD sum, tap, 0.09375, sum;
ADD coordinate, coordinate, step;
TEX tap, coordinate, texture[0], 2D;
MAD_SAT tap, tap, range.x, range.y;
MAD sum, tap, 0.078125, sum;
ADD coordinate, coordinate, step;
TEX tap, coordinate, texture[0], 2D;
MAD_SAT tap, tap, range.x, range.y;
MAD sum, tap, 0.078125, sum;
ADD coordinate, coordinate, step;
TEX tap, coordinate, texture[0], 2D;
MAD_SAT tap, tap, range.x, range.y;
MAD sum, tap, 0.109375, sum;
ADD coordinate, coordinate, step;
TEX tap, coordinate, texture[0], 2D;
MAD_SAT tap, tap, range.x, range.y;
MAD sum, tap, 0.125, sum;
ADD coordinate, coordinate, step;
TEX tap, coordinate, texture[0], 2D;
MAD_SAT tap, tap, range.x, range.y;
MAD sum, tap, 0.109375, sum;
ADD coordinate, coordinate, step;
TEX tap, coordinate, texture[0], 2D;
MAD_SAT tap, tap, range.x, range.y;
MAD sum, tap, 0.078125, sum;
ADD coordinate, coordinate, step;
TEX tap, coordinate, texture[0], 2D;
MAD_SAT tap, tap, range.x, range.y;
MAD sum, tap, 0.078125, sum;
ADD coordinate, coordinate, step;
TEX tap, coordinate, texture[0], 2D;
MAD_SAT tap, tap, range.x, range.y;
MAD sum, tap, 0.09375, sum;
ADD coordinate, coordinate, step;
TEX tap, coordinate, texture[0], 2D;
MAD_SAT tap, tap, range.x, range.y;
MAD sum, tap, 0.0625, sum;
ADD coordinate, coordinate, step;
TEX tap, coordinate, texture[0], 2D;
MAD_SAT tap, tap, range.x, range.y;
MAD sum, tap, 0.015625, sum;
MOV result.color.rgb, sum;
MOV result.color.a, glow.y;
END
