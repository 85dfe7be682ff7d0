!!ARBfp1.0
# Shader/ScreenLuminance.fp: the picture on unit 0 in shades of grey (its luminance), opaque.

TEMP colour;

TEX colour, fragment.texcoord[0], texture[0], 2D;
DP3 result.color.rgb, colour, {0.2125, 0.7154, 0.0721, 0};
MOV result.color.a, 1;
END
