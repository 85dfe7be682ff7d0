subDir
    src HarbourLoop
subDir
    src JumpField
subDir
    src PineValley
