#pragma once
// The window classes of the garage, lobby and community screens, the championships and quests,
// and the culling tester, as the UI data names them. Each is a complete, empty
// window (or widget) that the window manager loads from its definition; what each screen shows
// and does grows in its class (the screens' issues fill them). Registered by
// RegisterWidgetsAndScenes (app/Registry.h).

#include "screens/QuestWindow.h"
#include "screens/NewChannelListWindow.h"
#include "screens/NewChannelWindow.h"
#include "screens/CustomMusicWindow.h"
#include "screens/OptionWindow.h"
#include "ui/WindowWidget.h"

// Championships and quests.
class ChampionshipListWindow : public WindowWidget {
public:
    ChampionshipListWindow() = default;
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
class CommunityWindow : public WindowWidget {
public:
    CommunityWindow() = default;
};
class ConsumptionItemWindow : public WindowWidget {
public:
    ConsumptionItemWindow() = default;
};
class DashboardWidget : public Widget {
public:
    DashboardWidget() = default;
    bool OnStateChanged(int) override { return false; }
};
class DriverWindow : public WindowWidget {};
class FollowWindow : public WindowWidget {
public:
    FollowWindow() = default;
};
class MakerListWidget : public WindowWidget {
public:
    MakerListWidget() = default;
};
class NewCarShopWindow : public WindowWidget {
public:
    NewCarShopWindow() = default;
};
class NewAgencyShopWindow : public WindowWidget {
public:
    NewAgencyShopWindow() = default;
};
class NewPartShopWindow : public WindowWidget {
public:
    NewPartShopWindow() = default;
};
class AgencyListWindow : public WindowWidget {
public:
    AgencyListWindow() = default;
};
class PreviewWidget : public Widget {
public:
    PreviewWidget() = default;
    bool OnStateChanged(int) override { return false; }
};
class PreviewWindow : public WindowWidget {};
class RoomMirrorWidget : public Widget {
public:
    RoomMirrorWidget() = default;
    bool OnStateChanged(int) override { return false; }
};
class UserProfileWindow : public WindowWidget {};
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
class MyCarListWindow : public NewListWindow {
public:
    MyCarListWindow() = default;
};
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
class NewGarageWindow : public WindowWidget {
public:
    NewGarageWindow() = default;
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
};
class NumberDecalWidget : public WindowWidget {};
class CarWidget : public Widget {
public:
    CarWidget() = default;
    bool OnStateChanged(int) override { return false; }
};
class CarChangeWindow : public WindowWidget {
public:
    CarChangeWindow() = default;
};
