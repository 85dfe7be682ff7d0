# The game's fonts, looked up by name. "file" is the face under Resource/ and "size" the height in
# UI units (the font's pixel size follows the window: size times pixels per unit). Every font
# draws Chinese characters, and whatever its face lacks (Hangul for the Latin faces), with the
# fallback face "Font/h2gtre.ttf".

# Labels, lists, edits and buttons.
default
    file Font/DejaVuSans.ttf
    size 14
default_bold
    file Font/DejaVuSans-Bold.ttf
    size 14
default_small
    file Font/DejaVuSans.ttf
    size 11
default_big
    file Font/DejaVuSans.ttf
    size 18
title
    file Font/DejaVuSans-Bold.ttf
    size 24

# The steps of the font-size animations ("fontsize" with the prefix "default").
default_10
    file Font/DejaVuSans.ttf
    size 10
default_12
    file Font/DejaVuSans.ttf
    size 12
default_14
    file Font/DejaVuSans.ttf
    size 14
default_16
    file Font/DejaVuSans.ttf
    size 16
default_18
    file Font/DejaVuSans.ttf
    size 18
default_20
    file Font/DejaVuSans.ttf
    size 20
default_24
    file Font/DejaVuSans.ttf
    size 24
default_28
    file Font/DejaVuSans.ttf
    size 28
default_32
    file Font/DejaVuSans.ttf
    size 32

# Korean text set in a Hangul face throughout.
korean
    file Font/NanumGothic.ttf
    size 14
korean_bold
    file Font/NanumGothicBold.ttf
    size 14

# The attribute window of the data editor.
attribute_small
    file Font/DejaVuSans.ttf
    size 11
# The data editor's title line.
attribute_header
    file Font/DejaVuSans-Bold.ttf
    size 16

# The frame profiler's overlay.
perf_small
    file Font/DejaVuSansMono.ttf
    size 10
perf_big
    file Font/DejaVuSansMono.ttf
    size 14
