# The loading screen's pictures, drawn by make_ui_textures.
texture
    src 00.tga
    format rgba
    clamp edge
    mipFilter none
texture
    src 01.tga
    format rgba
    clamp edge
    mipFilter none
texture
    src 02.tga
    format rgba
    clamp edge
    mipFilter none
