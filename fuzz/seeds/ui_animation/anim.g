key { time 0 x 0 y 0 alpha 0 }
key { time 500 x 10 y 5 alpha 255 }
