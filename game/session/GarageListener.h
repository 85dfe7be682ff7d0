#pragma once
// GarageListener: what the game session tells a scene about the player and the garage: the
// account's player, the owned cars and parts, the shops, staff and the calendar. Each event is
// empty by default, so a scene overrides only those it cares about; the session reaches it
// through SessionListeners.
//
// Names ending in a message number are the answers to that channel message. Pointers and
// references passed in are valid only during the call. Main thread only.

#include "net/ProtocolRecords.h"

#include <cstdint>
#include <vector>

class GarageListener {
public:
    virtual ~GarageListener() = default;

    // The player's account data arrived (or the offline profile was read).
    virtual void OnPlayerInfo(const PlayerInfo& /*info*/) {}
    // The owned cars were replaced.
    virtual void OnRecv1060(int /*count*/, const OwnedCar* /*cars*/) {}
    virtual void OnCarPartsChanged(const std::vector<OwnedPart>& /*parts*/) {}
    // The account has no player yet.
    virtual void OnNewPlayer() {}
    virtual void OnCreatePlayerResult(const char16_t* /*name*/, bool /*accepted*/) {}
    // Nothing calls it; kept for the scenes that name it.
    virtual void OnSlot34(int /*first*/, int /*second*/) {}

    // Shops, staff and the calendar.
    virtual void OnShopItems(const std::vector<ItemInfo>& /*items*/, const char* /*shopName*/) {}
    // A car purchase.
    virtual void OnRecv1062(std::uint8_t /*result*/, int /*carId*/, std::uint32_t /*itemId*/,
                            std::uint32_t /*paintPartId*/, std::uint32_t /*paintItemId*/)
    {
    }
    // A part change.
    virtual void OnRecv1073(std::uint8_t /*result*/, int /*carId*/, int /*partType*/, int /*partId*/,
                            std::uint32_t /*itemId*/)
    {
    }
    // A part purchase.
    virtual void OnRecv1075(std::uint8_t /*result*/, int /*count*/, const OwnedPart* /*parts*/) {}
    // A garage extension.
    virtual void OnRecv1077(int /*kind*/, int /*value*/) {}
    virtual void OnRepairResult(std::uint8_t /*result*/, std::uint32_t /*itemId*/) {}
    // A gift's purchase.
    virtual void OnPurchaseResult(std::uint8_t /*result*/, const MailItem& /*gift*/, int /*value*/) {}
    virtual void OnStaffData(std::uint8_t /*result*/, int /*count*/, const StaffItem* /*staff*/) {}
    // A contract renewal.
    virtual void OnRecv1086(std::uint8_t /*result*/, int /*count*/, const IdPair* /*entries*/) {}
    // A day passed: staff contracts lost a day.
    virtual void OnDayPassed() {}
    // Channel packet 1138: a 32-bit value and an 8-bit one, as the server sent them.
    virtual void OnRecv1138(std::uint32_t /*value*/, std::uint32_t /*smallValue*/) {}
};
