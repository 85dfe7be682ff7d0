# The source assets the resource build makes into "Resource": one folder per line below, each
# with its own build script.
subDir
    src Data
subDir
    src Shader
subDir
    src Font
subDir
    src Car
subDir
    src Course
subDir
    src Sky
subDir
    src Stage
subDir
    src Sound
subDir
    src Media
subDir
    src Temp
subDir
    src Common
subDir
    src Effect
subDir
    src Interface
subDir
    src toy
