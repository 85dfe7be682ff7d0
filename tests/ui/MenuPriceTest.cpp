// The popup menu's rows, its choices and where their actions go; the price's two currencies with
// their grouped amounts, icons and alignment; the environment widget's projections.

#include "core/DataNode.h"
#include "core/Matrix.h"
#include "render/Camera.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"
#include "tests/support/LogCapture.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/EnvironmentWidget.h"
#include "ui/ListWidget.h"
#include "ui/PopupMenuWindow.h"
#include "ui/PriceWidget.h"
#include "ui/TextDrawable.h"
#include "ui/WidgetClasses.h"
#include "ui/WindowWidget.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace ui_test;

namespace {

// Keeps the actions handed to it.
class Target : public WindowWidget {
public:
    bool HandleAction(Widget*, DataNode* action) override
    {
        heard.push_back(action ? action->NameString() : "");
        return true;
    }
    std::vector<std::string> heard;
};

class MenuPriceTest : public ::testing::Test {
protected:
    MenuPriceTest()
    {
        RegisterWidgetClasses(map);
        SetWidgetFactoryMap(&map);
        hooks.SetScreen(1024, 768);
        gRenderDevice = &device;
        auto* texture = new Texture();
        texture->AllocateStorage(32, 16);
        device.RegisterTexture("Interface/money.tex", texture);
        texture->Release();
    }
    ~MenuPriceTest() override
    {
        window.DeleteChildren();
        device.GetRegisteredTextures().Clear();
        gRenderDevice = nullptr;
        SetWidgetFactoryMap(nullptr);
    }

    template <class T>
    T* Make(const char* text)
    {
        DataNode* root = hooks.Load(text);
        auto* widget = new T();
        window.AddChild(widget, false);
        widget->Eval(root->LastChild());
        return widget;
    }

    // Picks row n of the open menu as the mouse does: selected, then the list's action.
    static void Choose(PopupMenuWindow* menu, int n)
    {
        menu->GetList()->SelectRow(n);
        menu->GetList()->FireAction();
    }

    LogCapture log;
    GlRecorder recorder{GlRecorder::Mode::Count};
    FontResources fonts{"menuprice"};
    WidgetFactoryMap map;
    RenderDevice device;
    UiHooks hooks;
    WindowWidget window;
};

constexpr const char* kMenu = R"(
popupMenuWindow
    id menu
    margin ( x 4, y 2 )
    font default
    menu
        item ( id a, name "Alpha", action ( pickA ) )
        item ( id separator )
        item ( id b, name "Beta", action ( pickB ) )
)";

TEST_F(MenuPriceTest, AMenuShowsItsVisibleItemsAndSendsTheChosenOnesAction)
{
    auto* menu = Make<PopupMenuWindow>(kMenu);
    menu->SetItemEnabled("b", false);
    menu->SetItemEnabled("nothing", true);
    menu->Popup(100, 500);
    WindowManager* manager = hooks.GetWindowManager();
    EXPECT_EQ(manager->GetPopup(), menu);
    ASSERT_EQ(menu->GetList()->GetRowCount(), 3);
    EXPECT_FLOAT_EQ(menu->GetBounds().min.x, 100);
    EXPECT_FLOAT_EQ(menu->GetBounds().max.y, 500);

    // b cannot be chosen; a can, and its action bubbles to the scene.
    Choose(menu, 2);
    EXPECT_TRUE(hooks.actions.empty());
    menu->Popup(100, 500);
    Choose(menu, 0);
    ASSERT_EQ(hooks.actions.size(), 1u);
    EXPECT_EQ(hooks.actions[0], "pickA");
    EXPECT_EQ(manager->GetPopup(), nullptr);
    EXPECT_EQ(menu->GetList()->GetSelectedIndex(), -1);

    // With a hidden, b is the second row; with an action target the action goes there instead.
    hooks.actions.clear();
    menu->SetItemVisible("a", false);
    menu->SetAllItemsEnabled(true);
    Target target;
    menu->SetActionTarget(&target);
    menu->Popup(0, 300);
    ASSERT_EQ(menu->GetList()->GetRowCount(), 2);
    Choose(menu, 1);
    EXPECT_EQ(target.heard, std::vector<std::string>{"pickB"});
    EXPECT_TRUE(hooks.actions.empty());
    menu->SetActionTarget(nullptr);
}

TEST_F(MenuPriceTest, OnlyALeftButtonUpOverARowChoosesIt)
{
    auto* menu = Make<PopupMenuWindow>(kMenu);
    menu->Popup(100, 500);
    WindowManager* manager = hooks.GetWindowManager();
    ListWidget* list = menu->GetList();
    // The first row, in the list's own coordinates (as its window hands events on).
    const float x = 10;
    const float y = list->GetBounds().max.y - list->GetRowHeight() * 0.5f;
    // The right and middle buttons point at the row and choose nothing.
    for (int button : {static_cast<int>(InputEvent::kRight), static_cast<int>(InputEvent::kMiddle)}) {
        list->HandleMouse(Mouse(InputEvent::kButtonDown, x, y, button));
        list->HandleMouse(Mouse(InputEvent::kButtonUp, x, y, button));
        EXPECT_TRUE(hooks.actions.empty()) << button;
        EXPECT_EQ(manager->GetPopup(), menu) << button;
        EXPECT_EQ(list->GetSelectedIndex(), 0) << button;
    }
    list->HandleMouse(Mouse(InputEvent::kButtonDown, x, y));
    list->HandleMouse(Mouse(InputEvent::kButtonUp, x, y));
    EXPECT_EQ(hooks.actions, std::vector<std::string>{"pickA"});
    EXPECT_EQ(manager->GetPopup(), nullptr);
}

TEST_F(MenuPriceTest, AMenuDeletedWhileOpenLeavesNoPopupBehind)
{
    auto* menu = Make<PopupMenuWindow>(kMenu);
    menu->Popup(10, 300);
    WindowManager* manager = hooks.GetWindowManager();
    ASSERT_EQ(manager->GetPopup(), menu);
    window.DeleteChildren();
    EXPECT_EQ(manager->GetPopup(), nullptr);
    manager->Draw();
}

constexpr const char* kPrice = R"(
image ( id moneyIcon, file Interface/money.tex )
image ( id cashIcon, file Interface/money.tex )
price
    bounds ( x 0, y 0, width 300, height 20 )
    moneyImage moneyIcon
    cashImage cashIcon
    %s
    staticText ( font default, color "#FFFFFFFF" )
)";

TEST_F(MenuPriceTest, APriceGroupsItsAmountsAndHidesANegativeOne)
{
    char text[1024];
    std::snprintf(text, sizeof(text), kPrice, "align right");
    auto* price = Make<PriceWidget>(text);
    price->SetMoney(1234567);
    price->SetCash(-1);
    EXPECT_EQ(price->GetMoneyText()->GetText(), u"1,234,567");
    EXPECT_TRUE(price->IsMoneyShown());
    EXPECT_FALSE(price->IsCashShown());
    // Right-aligned: the money text (with one unit of room) ends at the right edge; the icon
    // is 0.9 of the height high and keeps the picture's 2:1 shape.
    EXPECT_FLOAT_EQ(price->GetRect(1).max.x, 300);
    EXPECT_FLOAT_EQ(price->GetRect(0).Width(), 36);
    EXPECT_FLOAT_EQ(price->GetRect(1).min.x, price->GetRect(0).max.x + 1);
    EXPECT_FLOAT_EQ(price->GetRect(0).min.y, 1);

    // Zero counts as a price; the cash pair follows the money pair after a gap of 2.
    price->SetCash(0);
    EXPECT_EQ(price->GetCashText()->GetText(), u"0");
    EXPECT_TRUE(price->IsCashShown());
    EXPECT_FLOAT_EQ(price->GetRect(2).min.x, price->GetRect(1).max.x + 2);
    EXPECT_FLOAT_EQ(price->GetRect(3).max.x, 300);

    std::snprintf(text, sizeof(text), kPrice, "showMoneyAlways");
    auto* always = Make<PriceWidget>(text);
    always->SetMoney(-2500);
    EXPECT_TRUE(always->IsMoneyShown());
    EXPECT_EQ(always->GetMoneyText()->GetText(), u"-2,500");
    EXPECT_FLOAT_EQ(always->GetRect(0).min.x, 0);
}

TEST_F(MenuPriceTest, AMirroredCameraNegatesTheProjectionsX)
{
    auto* env = Make<EnvironmentWidget>("environment ( bounds ( x 0, y 0, width 200, height 100 ) )\n");
    auto* camera = new Camera(Vector3(0, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1), Matrix4());
    env->SetCamera(camera, 60.0f, false);
    const Matrix4 plain = camera->GetProjection();
    env->SetCamera(camera, 60.0f, true);
    const Matrix4 mirrored = camera->GetProjection();
    EXPECT_TRUE(env->IsMirrored());
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(mirrored.m[i], i % 4 == 0 ? -plain.m[i] : plain.m[i]) << i;
    env->SetOrthoCamera(camera, -1, 1, -1, 1, true);
    EXPECT_FLOAT_EQ(camera->GetProjection().m[0], -1.0f);
    // Without an environment nothing is drawn.
    GlRecorder record;
    env->DrawContent();
    EXPECT_TRUE(record.Calls().empty());
    camera->Release();
}

}  // namespace
