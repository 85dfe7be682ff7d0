# The mouse cursors, drawn by make_cursors at build time (linked in beside this script).
file
    src key.ani
file
    src vertical.ani
file
    src move.ani
file
    src ibeam.cur
