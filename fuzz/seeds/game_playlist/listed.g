playList ( a.ogg, "b c.mp3", gone.ogg )
