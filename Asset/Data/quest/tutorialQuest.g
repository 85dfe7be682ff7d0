# The tutorial quests: texts by field and language, the follow-ups, the rewards (an "option"
# offers its rewards to choose from) and the difficulty, whose colour is in quest/difficulty.g.
firstDrive
    difficulty easy
    desc
        title.english
            "First drive"
        title.korean
            "첫 주행"
        goal.english
            "Pass the first licence test."
        goal.korean
            "첫 면허 시험에 합격하세요."
        body.english
            "Every driver starts with the beginner licence."
            "Drive the tests in the licence centre."
        body.korean
            "모든 드라이버는 초급 면허로 시작합니다."
            "면허 센터에서 시험을 치르세요."
        reward.english
            "Choose one reward."
        reward.korean
            "보상 하나를 고르세요."
    end
        onQuestEnd
            tutorialQuest.firstRace
    reward
        money 1000
        option
            unlockCar car.sampleTurbo
        option
            unlockCar car.sampleGrip
firstRace
    difficulty normal
    desc
        title.english
            "First race"
        title.korean
            "첫 레이스"
        goal.english
            "Finish a quick race."
        goal.korean
            "퀵 레이스를 완주하세요."
        body.english
            "Race three computer drivers on the Harbour Loop."
        body.korean
            "하버 루프에서 컴퓨터 드라이버 세 명과 경주하세요."
        reward.english
            "Prize money."
        reward.korean
            "상금."
    reward
        money 2000
