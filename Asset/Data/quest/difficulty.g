# The colour of a quest's difficulty in the quest list, by quest type ("#RRGGBBAA").
tutorialQuest
    colors
        easy "#60C060FF"
        normal "#E0C040FF"
        hard "#E05050FF"
