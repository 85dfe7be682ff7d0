subDir
    src HarbourLoop
subDir
    src JumpField
subDir
    src PineValley
# What every course's trackside wears.
subDir
    src Common
