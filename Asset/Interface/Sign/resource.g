# The race's corner signs, drawn by make_ui_textures; shown scaled on the head-up display, so
# filtered linearly without mipmaps.
texture
    src straight.tga
    format rgba
    clamp edge
    mipFilter none
texture
    src leftEasy.tga
    format rgba
    clamp edge
    mipFilter none
texture
    src rightEasy.tga
    format rgba
    clamp edge
    mipFilter none
texture
    src leftHairpin.tga
    format rgba
    clamp edge
    mipFilter none
texture
    src rightHairpin.tga
    format rgba
    clamp edge
    mipFilter none
texture
    src leftS.tga
    format rgba
    clamp edge
    mipFilter none
texture
    src rightS.tga
    format rgba
    clamp edge
    mipFilter none
texture
    src leftHard.tga
    format rgba
    clamp edge
    mipFilter none
texture
    src rightHard.tga
    format rgba
    clamp edge
    mipFilter none
texture
    src caution.tga
    format rgba
    clamp edge
    mipFilter none
texture
    src tunnel.tga
    format rgba
    clamp edge
    mipFilter none
texture
    src water.tga
    format rgba
    clamp edge
    mipFilter none
texture
    src rough.tga
    format rgba
    clamp edge
    mipFilter none
