# The sounds, a folder each.
subDir
    src Car
subDir
    src Race
