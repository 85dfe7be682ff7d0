# Decals any car may carry: each is a texture drawn over a placement node of the car's own
# (the car's "decal" section says where). They are listed in globalParts.g.
stripe
    texture Car/Decal/stripe.tex
numberPlate
    texture Car/Decal/numberPlate.tex
