# The sponsors whose logos cars wear (ID catalog type "sponsor"): per shape, the logo's picture.
# A car's "carDecal" entry of type 2 names the sponsor and the shape ("square" when it names none).
blueWave
    square Car/Decal/blueWaveSquare.tex
    strip Car/Decal/blueWaveStrip.tex
redArrow
    square Car/Decal/redArrowSquare.tex
    strip Car/Decal/redArrowStrip.tex
