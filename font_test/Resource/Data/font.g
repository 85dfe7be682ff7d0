
default
    file Font/DejaVuSans.ttf
    size 16
big
    file Font/DejaVuSans.ttf
    size 32
