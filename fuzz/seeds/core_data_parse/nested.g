a { b { c { d 1 } } e "x y" }
f 2.5
