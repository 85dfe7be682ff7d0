# The default environment cube map, from the six faces make_engine_textures draws (linked in
# beside this script by the build).
cubeTexture
    src SkyBox_%s.png
    dest SkyBox.tex
    format rgb
