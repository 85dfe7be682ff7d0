fullscreen yes
volume 0.5
name "player one"
width 1024
