subDir
    src HarbourLoop
subDir
    src JumpField
