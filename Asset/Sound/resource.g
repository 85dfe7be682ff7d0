# The sounds: the menu music (the garage's and the licence centre's), which make_menu_music
# writes beside this script at build time, copied as it is; the rest a folder each.
file
    src menu01.ogg
file
    src menu02.ogg
subDir
    src Car
subDir
    src Race
