# No fonts: the scene tests draw no text, yet the font system needs its entry to start.
