# The chat emotion icons, drawn by make_ui_textures.
texture
    src smile.tga
    format rgba
    clamp edge
    mipFilter none
texture
    src frown.tga
    format rgba
    clamp edge
    mipFilter none
