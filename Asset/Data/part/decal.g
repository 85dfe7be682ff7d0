# Decals any car may carry: each is a texture drawn over a placement node of the car's own
# (the car's "decal" section says where). They are listed in globalParts.g. A decal's "money" is
# paid for each location it is put on.
stripe
    shape strip
    money 400
    texture Car/Decal/stripe.tex
numberPlate
    shape square
    money 300
    texture Car/Decal/numberPlate.tex
# The number decals of the tuning shop's digit picker: decal 121 + the number (0 to 9 here).
number000
    shape number
    money 100
    texture Car/Decal/number000.tex
number001
    shape number
    money 100
    texture Car/Decal/number001.tex
number002
    shape number
    money 100
    texture Car/Decal/number002.tex
number003
    shape number
    money 100
    texture Car/Decal/number003.tex
number004
    shape number
    money 100
    texture Car/Decal/number004.tex
number005
    shape number
    money 100
    texture Car/Decal/number005.tex
number006
    shape number
    money 100
    texture Car/Decal/number006.tex
number007
    shape number
    money 100
    texture Car/Decal/number007.tex
number008
    shape number
    money 100
    texture Car/Decal/number008.tex
number009
    shape number
    money 100
    texture Car/Decal/number009.tex
