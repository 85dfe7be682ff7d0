playList ( a.ogg, "unterminated
