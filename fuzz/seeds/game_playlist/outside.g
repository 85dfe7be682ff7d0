playList ( "../a.ogg", "/etc/hostname", "..", a.ogg )
