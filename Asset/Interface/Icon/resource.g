# The seats' default car icon, drawn by make_ui_textures.
texture
    src defaultCarIcon.tga
    format rgba
    clamp edge
    mipFilter none
