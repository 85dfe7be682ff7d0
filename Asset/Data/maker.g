# The car makers as the shops show them ("maker.<name>.image"): the picture of each maker's
# button in the car dealer's and the tuning shop's maker lists.
tarvenne
    image
        file Interface/sample.tex
sorvanda
    image
        file Car/Sample/icon.tex
# The wheel makers: their rims fit every car (part/rim.g).
ardane
    image
        file Common/white.tex
        color "#C0C8D0FF"
velmora
    image
        file Common/white.tex
        color "#D0A040FF"
