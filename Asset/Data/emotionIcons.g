# The chat emotion icons: a list draws each key of "emotions" in a line of chat ("showEmotionIcon")
# as the picture of "emotionImage" (16 x 16, drawn by make_ui_textures).
smile
    emotionImage
        image
            file Interface/Emotion/smile.tex
    emotions ( ":)", ":-)" )
frown
    emotionImage
        image
            file Interface/Emotion/frown.tex
    emotions ( ":(", ":-(" )
