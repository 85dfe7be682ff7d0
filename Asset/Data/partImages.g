# The pictures of the shop lists' part buttons, by the part's "text" without its "$"
# ("partImages.<text>"): coloured plates until the parts have pictures of their own. "tire" is the
# tyre sizes' plate, "part_default" and "paint_default" the stock part's and stock paint's.
tire
    image
        file Common/white.tex
        color "#303030FF"
part_default
    image
        file Common/white.tex
        color "#C0C0C0FF"
paint_default
    image
        file Common/white.tex
        color "#E0E0E0FF"
part_sampleMuffler
    image
        file Car/Sample/muffler.tex
part_sampleBonnet
    image
        file Common/white.tex
        color "#8090A0FF"
part_carbonBonnet
    image
        file Common/white.tex
        color "#202020FF"
part_nitroShot
    image
        file Common/white.tex
        color "#E04020FF"
part_sampleRocket
    image
        file Common/white.tex
        color "#F0A020FF"
# The wheel makers' rims and the consumables.
part_ardaneFive
    image
        file Common/white.tex
        color "#C0C8D0FF"
part_velmoraSpoke
    image
        file Common/white.tex
        color "#D0A040FF"
part_premiumFuel
    image
        file Common/white.tex
        color "#40A040FF"
part_softCompound
    image
        file Common/white.tex
        color "#303848FF"
part_roomMirror02
    image
        file Common/white.tex
        color "#A8B8C8FF"
part_dashboard02
    image
        file Common/white.tex
        color "#B02020FF"
# The hatchback's and the estate's room mirrors, and the sports exhaust.
part_roomMirror03
    image
        file Common/white.tex
        color "#D8C060FF"
part_roomMirror04
    image
        file Common/white.tex
        color "#60A078FF"
part_sportExhaust
    image
        file Car/Sample/muffler.tex
        color "#FFB080FF"
