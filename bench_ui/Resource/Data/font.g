
default
    file Font/DejaVuSans.ttf
    size 14
default_small
    file Font/DejaVuSans.ttf
    size 11
