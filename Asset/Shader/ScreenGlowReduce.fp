!!ARBfp1.0
# Shader/ScreenGlowReduce.fp: the bright part of the picture for the glow (bloom) filter.
# The picture on unit 0 is read at half size (the linear filter averages four pixels).
# Parameter 0 = (threshold, strength, 0, 0): what lies above the threshold is kept, stretched
# back to the full range; the strength becomes the alpha with which the glow is added.

PARAM glow = program.env[0];
TEMP colour, range;

TEX colour, fragment.texcoord[0], texture[0], 2D;
SUB_SAT colour, colour, glow.x;
SUB range.x, 1, glow.x;
MAX range.x, range.x, 0.0625;
RCP range.x, range.x;
MUL_SAT result.color.rgb, colour, range.x;
MOV result.color.a, glow.y;
END
