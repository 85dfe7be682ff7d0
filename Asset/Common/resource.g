# The lightmap of a scene without a course, drawn by make_engine_textures.
texture
    src white.png
    format rgb
