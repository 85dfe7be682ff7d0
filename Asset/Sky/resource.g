subDir
    src ClearNoon
