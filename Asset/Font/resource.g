# The font faces, copied as they are. The files come from the system's font packages; the
# build links them in beside this script (Asset/CMakeLists.txt).
file
    src h2gtre.ttf
file
    src NanumGothic.ttf
file
    src NanumGothicBold.ttf
file
    src DejaVuSans.ttf
file
    src DejaVuSans-Bold.ttf
file
    src DejaVuSansMono.ttf
file
    src 2002.ttf
