#pragma once
// The window classes of the garage, lobby and community screens, the championships and quests,
// and the culling tester, as the UI data names them. Each is a complete, empty
// window (or widget) that the window manager loads from its definition; what each screen shows
// and does grows in its class (the screens' issues fill them). Registered by
// RegisterWidgetsAndScenes (app/Registry.h).

#include "screens/CarWidget.h"
#include "screens/ChannelListWidget.h"
#include "screens/CustomMusicWindow.h"
#include "screens/MyCarListWindow.h"
#include "screens/NewChannelListWindow.h"
#include "screens/NewChannelWindow.h"
#include "screens/NewGarageWindow.h"
#include "screens/OptionWindow.h"
#include "screens/PreviewWidget.h"
#include "screens/QuestWindow.h"
#include "screens/champ/ChampRaceListWindow.h"
#include "screens/champ/ChampionshipListWidget.h"
#include "screens/champ/ChampionshipListWindow.h"
#include "screens/garage/CarChangeWindow.h"
#include "screens/garage/CarInfoWindow.h"
#include "screens/garage/ConsumptionItemWindow.h"
#include "screens/garage/FollowWindow.h"
#include "screens/garage/GuideNoticeWindow.h"
#include "screens/garage/NewLicenseWindow.h"
#include "screens/garage/NewPartSelectionWindow.h"
#include "screens/lists/MakerListWidget.h"
#include "screens/lists/NewListWindow.h"
#include "screens/shop/NewCarShopWindow.h"
#include "screens/shop/NewPartShopWindow.h"
#include "screens/shop/NumberDecalWidget.h"
#include "screens/shop/ShopPreviews.h"
#include "screens/community/CommunityWindow.h"
#include "screens/community/UserProfileWindow.h"
#include "screens/staff/AgencyListWindow.h"
#include "screens/staff/DriverWindow.h"
#include "screens/staff/NewAgencyShopWindow.h"
#include "ui/WindowWidget.h"

#include <cstdint>

struct ChannelRef;

