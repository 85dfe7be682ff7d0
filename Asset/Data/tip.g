# Loading-screen tips by language ("tip.<language>"): each tip is a node whose children are its
# lines, one to three, shown in order under the picture.
english
    tip
        "Brake before the corner, not in it."
    tip
        "Hold the throttle steady through long bends:"
        "the car settles and keeps its line."
    tip
        "Drifting scores points,"
        "but the clock only counts the finish line."
        "Choose your moment."
    tip
        "Your garage keeps every part you have bought."
    tip
        "Press Enter to chat in the lobby;"
        "Escape closes the chat line."
    tip
        "Replays record every lap you drive."
        "Watch them to find a faster line."
korean
    tip
        "코너에 들어가기 전에 브레이크를 밟으세요."
    tip
        "긴 코너에서는 가속을 일정하게 유지하세요:"
        "차가 안정되어 라인을 지킵니다."
    tip
        "드리프트는 점수를 주지만"
        "기록은 결승선에서만 잽니다."
        "때를 잘 고르세요."
    tip
        "차고에는 산 부품이 모두 보관됩니다."
    tip
        "로비에서 Enter 키로 채팅하세요;"
        "Escape 키는 채팅 줄을 닫습니다."
    tip
        "리플레이는 모든 랩을 기록합니다."
        "다시 보며 더 빠른 라인을 찾아보세요."
