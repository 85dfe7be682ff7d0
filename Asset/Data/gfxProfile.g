# Graphics settings per profile, applied on the first start (without clientconfig.g) and when the
# player resets the options. Keys not named keep their defaults.
low
    fullscreen false
    graphicDetail 0
    reflectionLevel 0
    shadowLevel 0
    bumpMapping false
    roomMirrorDetail 0
    roomMirrorRange 0.3
    racingViewRange 0.3
    perPixelLighting false
    textureQuality 0
medium
    graphicDetail 1
    reflectionLevel 1
    shadowLevel 1
    textureQuality 1
high
    graphicDetail 2
    reflectionLevel 2
    shadowLevel 2
    fsaa 2
    screenGlow true
    roomMirrorDetail 2
    roomMirrorRange 0.8
    racingViewRange 0.8
    perPixelLighting true
    textureQuality 2
