# The start-up logo movies. Their AVI sources are drawn by logo_movie at build time and
# linked in beside this script (Asset/CMakeLists.txt).
movie
    src qvg.avi
movie
    src sor.avi
