# The car makers as the shops show them ("maker.<name>.image"): the picture of each maker's
# button in the car dealer's and the tuning shop's maker lists, its badge from
# Interface/Icon/makers.tex (128 x 32 each, in catalogue order).
tarvenne
    image
        file Interface/Icon/makers.tex
        x 0
        y 0
        width 128
        height 32
sorvanda
    image
        file Interface/Icon/makers.tex
        x 0
        y 32
        width 128
        height 32
# The wheel makers: their rims fit every car (part/rim.g).
ardane
    image
        file Interface/Icon/makers.tex
        x 0
        y 64
        width 128
        height 32
velmora
    image
        file Interface/Icon/makers.tex
        x 0
        y 96
        width 128
        height 32
