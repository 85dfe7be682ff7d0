# The sounds: the menu music (the garage's and the licence centre's) and the licence test's end
# jingles, which make_menu_music writes beside this script at build time, copied as they are; the
# rest a folder each.
file
    src menu01.ogg
file
    src menu02.ogg
file
    src license_success.ogg
file
    src license_fail.ogg
subDir
    src Car
subDir
    src Race
