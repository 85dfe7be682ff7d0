star
    texture Decal/star.tex
