# The corner signs shown as the player passes a gate: the folder of their textures, named after
# the sign ("leftEasy.tex", "rightHairpin.tex", ...).
folder Interface/Sign
