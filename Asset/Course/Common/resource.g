# The pictures every course's trackside wears (the grandstands' crowds, the start gantry's
# chequered banner, the barriers' red and white band), drawn by coursegen at build time beside
# this script.
texture
    src *.tga
    format rgb
