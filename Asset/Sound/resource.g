# The sounds: the menu music, which make_menu_music writes beside this script at build time,
# copied as it is; the rest a folder each.
file
    src menu01.ogg
subDir
    src Car
subDir
    src Race
