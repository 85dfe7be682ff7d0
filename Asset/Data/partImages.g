# The pictures of the shop lists' part buttons, by the part's "text" without its "$"
# ("partImages.<text>"): the symbol of the part's kind from Interface/Icon/partTypes.tex (a
# 64 x 64 cell per part type, eight to a row), tinted where two parts of a kind would look alike.
# "tire" is the wheel sizes' picture, "part_default" and "paint_default" the stock part's and
# stock paint's.
tire
    image
        file Interface/Icon/partTypes.tex
        x 192
        y 320
        width 64
        height 64
part_default
    image
        file Interface/Icon/partTypes.tex
        x 0
        y 0
        width 64
        height 64
        color "#A8ACB0FF"
paint_default
    image
        file Interface/Icon/partTypes.tex
        x 320
        y 128
        width 64
        height 64
        color "#B0B0B0FF"
part_sampleMuffler
    image
        file Interface/Icon/partTypes.tex
        x 64
        y 64
        width 64
        height 64
part_sampleBonnet
    image
        file Interface/Icon/partTypes.tex
        x 384
        y 64
        width 64
        height 64
        color "#C8D8E8FF"
part_carbonBonnet
    image
        file Interface/Icon/partTypes.tex
        x 384
        y 64
        width 64
        height 64
        color "#787878FF"
part_nitroShot
    image
        file Interface/Icon/partTypes.tex
        x 256
        y 256
        width 64
        height 64
        color "#FFA090FF"
part_sampleRocket
    image
        file Interface/Icon/partTypes.tex
        x 256
        y 256
        width 64
        height 64
# The wheel makers' rims and the consumables.
part_ardaneFive
    image
        file Interface/Icon/partTypes.tex
        x 128
        y 0
        width 64
        height 64
part_velmoraSpoke
    image
        file Interface/Icon/partTypes.tex
        x 128
        y 0
        width 64
        height 64
        color "#F0D090FF"
part_premiumFuel
    image
        file Interface/Icon/partTypes.tex
        x 384
        y 256
        width 64
        height 64
part_softCompound
    image
        file Interface/Icon/partTypes.tex
        x 448
        y 256
        width 64
        height 64
part_roomMirror02
    image
        file Interface/Icon/partTypes.tex
        x 64
        y 256
        width 64
        height 64
part_dashboard02
    image
        file Interface/Icon/partTypes.tex
        x 128
        y 256
        width 64
        height 64
# The hatchback's and the estate's room mirrors, the sports exhaust and the horn.
part_roomMirror03
    image
        file Interface/Icon/partTypes.tex
        x 64
        y 256
        width 64
        height 64
        color "#F0E0A0FF"
part_roomMirror04
    image
        file Interface/Icon/partTypes.tex
        x 64
        y 256
        width 64
        height 64
        color "#A0E0B8FF"
part_sportExhaust
    image
        file Interface/Icon/partTypes.tex
        x 0
        y 192
        width 64
        height 64
part_sampleHorn
    image
        file Interface/Icon/partTypes.tex
        x 448
        y 192
        width 64
        height 64
# The standard room mirror, and the paints: the paint symbol in each paint's colour.
part_roomMirror01
    image
        file Interface/Icon/partTypes.tex
        x 64
        y 256
        width 64
        height 64
        color "#C8C8C8FF"
part_pearlWhite
    image
        file Interface/Icon/partTypes.tex
        x 320
        y 128
        width 64
        height 64
        color "#F4F4F0FF"
part_racingRed
    image
        file Interface/Icon/partTypes.tex
        x 320
        y 128
        width 64
        height 64
        color "#E03028FF"
part_midnightBlue
    image
        file Interface/Icon/partTypes.tex
        x 320
        y 128
        width 64
        height 64
        color "#4058C8FF"
part_sunYellow
    image
        file Interface/Icon/partTypes.tex
        x 320
        y 128
        width 64
        height 64
        color "#F8D030FF"
part_forestGreen
    image
        file Interface/Icon/partTypes.tex
        x 320
        y 128
        width 64
        height 64
        color "#40A050FF"
part_graphite
    image
        file Interface/Icon/partTypes.tex
        x 320
        y 128
        width 64
        height 64
        color "#707880FF"
