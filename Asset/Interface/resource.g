# The interface's own pictures, drawn by make_ui_textures at build time (linked in beside this
# script): one level each, clamped to the edge, kept as rgba.
texture
    src frame.tga
    format rgba
    clamp edge
    mipFilter none
texture
    src sample.tga
    format rgba
    clamp edge
    mipFilter none
texture
    src button.tga
    format rgba
    clamp edge
    mipFilter none
texture
    src ime.tga
    format rgba
    clamp edge
    mipFilter none
texture
    src toggle.tga
    format rgba
    clamp edge
    mipFilter none
texture
    src uparrow.tga
    format rgba
    clamp edge
    mipFilter none
texture
    src downarrow.tga
    format rgba
    clamp edge
    mipFilter none
texture
    src leftarrow.tga
    format rgba
    clamp edge
    mipFilter none
texture
    src rightarrow.tga
    format rgba
    clamp edge
    mipFilter none
texture
    src digits.tga
    format rgba
    clamp edge
    mipFilter none
texture
    src check.tga
    format rgba
    clamp edge
    mipFilter none
texture
    src money.tga
    format rgba
    clamp edge
    mipFilter none
texture
    src cash.tga
    format rgba
    clamp edge
    mipFilter none
texture
    src ui_colorpicker.tga
    format rgba
    clamp edge
    mipFilter none
texture
    src marker.tga
    format rgba
    clamp edge
    mipFilter none
texture
    src steering.tga
    format rgba
    clamp edge
    mipFilter none
texture
    src booster.tga
    format rgba
    clamp edge
    mipFilter none
texture
    src pit.tga
    format rgba
    clamp edge
    mipFilter none
texture
    src steergauge.tga
    format rgba
    clamp edge
    mipFilter none
texture
    src steerknob.tga
    format rgba
    clamp edge
    mipFilter none
texture
    src SliderArrow.tga
    format rgba
    clamp edge
    mipFilter none
# The licence centre's backdrop (drawn by make_ui_textures), stretched over the whole screen.
texture
    src licenseCentre.tga
    format rgb
    clamp edge
    mipFilter none
subDir
    src LoadingIMG
subDir
    src Emotion
subDir
    src Icon
subDir
    src Sign
subDir
    src Cursor
