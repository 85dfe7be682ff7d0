# The car makers as the shops show them ("maker.<name>.image"): the picture of each maker's
# button in the car dealer's and the tuning shop's maker lists.
tarvenne
    image
        file Interface/sample.tex
sorvanda
    image
        file Car/Sample/icon.tex
