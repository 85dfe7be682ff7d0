#include "screens/RoomRules.h"

bool CanStartRace(const RoomStartState& room)
{
    if (room.offline)
        return true;
    if (!room.othersReady)
        return false;
    return room.players >= 2 || room.gameMode == 2;
}

bool SeatCardPlace(int playerLimit, int card, int& column, int& row)
{
    if (playerLimit < 2 || card < 0 || card >= playerLimit || card >= kMaxSeatCards)
        return false;
    column = 1 - card % 2;
    row = card / 2;
    return true;
}
