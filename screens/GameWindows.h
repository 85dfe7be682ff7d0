#pragma once
// The window classes of the garage, lobby and community screens, the championships and quests,
// and the culling tester, as the UI data names them. Each is a complete, empty
// window (or widget) that the window manager loads from its definition; what each screen shows
// and does grows in its class (the screens' issues fill them). Registered by
// RegisterWidgetsAndScenes (app/Registry.h).

#include "screens/CarWidget.h"
#include "screens/CustomMusicWindow.h"
#include "screens/MyCarListWindow.h"
#include "screens/NewChannelListWindow.h"
#include "screens/NewChannelWindow.h"
#include "screens/NewGarageWindow.h"
#include "screens/OptionWindow.h"
#include "screens/PreviewWidget.h"
#include "screens/QuestWindow.h"
#include "screens/community/CommunityWindow.h"
#include "screens/community/UserProfileWindow.h"
#include "screens/staff/AgencyListWindow.h"
#include "screens/staff/DriverWindow.h"
#include "screens/staff/NewAgencyShopWindow.h"
#include "ui/WindowWidget.h"

#include <cstdint>

struct ChannelRef;

// Championships and quests.
class ChampionshipListWindow : public WindowWidget {
public:
    ChampionshipListWindow() = default;
    void OnCurrentCarChanged() {}
};
class ChampionshipListWidget : public WindowWidget {
public:
    ChampionshipListWidget() = default;
};
class ChampRaceListWindow : public WindowWidget {
public:
    ChampRaceListWindow() = default;
};

// Garage, lobby and community screens.
class ChannelListWidget : public WindowWidget {
public:
    ChannelListWidget() = default;
};
class ConsumptionItemWindow : public WindowWidget {
public:
    ConsumptionItemWindow() = default;
    void BuyItem() {}
};
class DashboardWidget : public Widget {
public:
    DashboardWidget() = default;
    bool OnStateChanged(int) override { return false; }
};
class FollowWindow : public WindowWidget {
public:
    FollowWindow() = default;
    void SetTitle(const char16_t*) {}
    void SetTarget(const char16_t*) {}
    void SetButtons(const char*, const char*) {}
    void SetFollowInfo(const ChannelRef&) {}
    const ChannelRef* GetFollowInfo() const { return nullptr; }
    const char16_t* GetKeyText() const { return u""; }
};
class MakerListWidget : public WindowWidget {
public:
    MakerListWidget() = default;
};
class NewCarShopWindow : public WindowWidget {
public:
    NewCarShopWindow() = default;
};
class NewPartShopWindow : public WindowWidget {
public:
    NewPartShopWindow() = default;
    void OnCurrentCarChanged() {}
};
class RoomMirrorWidget : public Widget {
public:
    RoomMirrorWidget() = default;
    bool OnStateChanged(int) override { return false; }
};
class GuideNoticeWindow : public WindowWidget {
public:
    GuideNoticeWindow() = default;
};
// The base of the shop and garage list windows.
class NewListWindow : public WindowWidget {
public:
    NewListWindow() = default;
};
class NewCarListWindow : public NewListWindow {};
class NewPartListWindow : public NewListWindow {
public:
    NewPartListWindow() = default;
};
class NewPaintListWindow : public NewListWindow {
public:
    NewPaintListWindow() = default;
};
class NewWheelListWindow : public NewListWindow {
public:
    NewWheelListWindow() = default;
};
class NewDecalListWindow : public NewListWindow {};
class NewMyPartListWindow : public NewListWindow {
public:
    NewMyPartListWindow() = default;
};
class NewMyPaintListWindow : public NewListWindow {
public:
    NewMyPaintListWindow() = default;
};
class NewPartSelectionWindow : public WindowWidget {
public:
    NewPartSelectionWindow() = default;
};
class NewLicenseWindow : public WindowWidget {
public:
    NewLicenseWindow() = default;
};
class CarInfoWindow : public WindowWidget {
public:
    CarInfoWindow() = default;
    void Open(std::uint32_t, bool) {}
};
class NumberDecalWidget : public WindowWidget {};
class CarChangeWindow : public WindowWidget {
public:
    CarChangeWindow() = default;
    // mustSelect 1: the window cannot be cancelled.
    void Open(bool, int) {}
};
