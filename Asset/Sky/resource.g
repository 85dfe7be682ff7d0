subDir
    src ClearNoon
subDir
    src HarbourNight
