tutorialQuest.sub
    subQuest
tutorialQuest.firstRace
    rewardCondition
        car car.alpha
