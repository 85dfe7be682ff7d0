subDir
    src HarbourLoop
