tutorialBrake
    category rookie
noCategory
    reward 100
