subDir
    src HarbourLoop
subDir
    src JumpField
subDir
    src PineValley
subDir
    src NightCity
# What every course's trackside wears.
subDir
    src Common
