# The seats' default car icon, drawn by make_ui_textures.
texture
    src defaultCarIcon.tga
    format rgba
    clamp edge
    mipFilter none
# The shops' pictures, drawn by make_ui_textures: the part and staff type symbols (one 64 x 64
# cell each), the makers' badges, the class and drive cards and the engine pictures.
texture
    src partTypes.tga
    format rgba
    clamp edge
    mipFilter none
texture
    src makers.tga
    format rgba
    clamp edge
    mipFilter none
texture
    src cards.tga
    format rgba
    clamp edge
    mipFilter none
texture
    src engineFour.tga
    format rgba
    clamp edge
    mipFilter none
texture
    src engineTurbo.tga
    format rgba
    clamp edge
    mipFilter none
texture
    src engineThree.tga
    format rgba
    clamp edge
    mipFilter none
texture
    src engineSix.tga
    format rgba
    clamp edge
    mipFilter none
