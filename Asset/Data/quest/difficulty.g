# The colour of a quest's difficulty in the quest list, by quest type.
tutorialQuest
    colors
        easy "#FF60C060"
        normal "#FFE0C040"
        hard "#FFE05050"
