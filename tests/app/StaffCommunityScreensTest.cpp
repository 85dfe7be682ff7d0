// The staff agency, the staff details, the profile and the community window in the garage scene
// made from the game's own definition ("newGarage" of ui.g), data and English texts, headless:
// what the agency offers and hires, the figures the details show, a profile's counts and rates,
// and friends, clubs and mail on the session's community model.

#include "app/Registry.h"
#include "core/ConfigValue.h"
#include "core/DataNode.h"
#include "core/DataRoot.h"
#include "core/IdCatalog.h"
#include "core/ResourceManager.h"
#include "core/StringTable.h"
#include "core/Text.h"
#include "device/Audio.h"
#include "engine/SceneManager.h"
#include "game/CarStats.h"
#include "game/PartRules.h"
#include "game/RaceRewards.h"
#include "game/session/GameSession.h"
#include "net/Network.h"
#include "platform/AudioDevice.h"
#include "scenes/garage/GarageScene.h"
#include "screens/GameWindows.h"
#include "tests/app/GarageSceneFixture.h"
#include "tests/engine/SceneTestSupport.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestServer.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/ButtonWidget.h"
#include "ui/CheckWidget.h"
#include "ui/PopupMenuWindow.h"
#include "ui/WListWidget.h"
#include "game/GameDataHelpers.h"
#include "tests/support/ChannelFeed.h"
#include "ui/EditWidget.h"
#include "ui/LabelWidget.h"
#include "ui/ListWidget.h"
#include "ui/TabbedWindowWidget.h"
#include "ui/UiContext.h"
#include "ui/WidgetClasses.h"
#include "ui/WindowManager.h"
#include "world/ScenePhysics.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <limits>
#include <thread>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace scene_test;

namespace {

// Drives the garage scene's windows without a mouse or a screen to look at. A test opens a window,
// sends it the action text its own buttons would send, and then reads the outcome from three
// places: the labels and lists, the information box, and the session's records. The fixtures below
// add an opener for their window and short ways to its rows. Offline the session answers inside
// the call, so results can be checked on the next line, while the server tests have to pump the
// network until the answer is there.
class StaffCommunityTest : public GarageSceneFixture {
protected:
    // A scene window by its name, a window inside one by itself.
    bool ModalOpen(const char* id)
    {
        // One frame is drawn before the question, so the answer is the state after that frame and
        // the call is not a pure query. The name is tried first and the widget itself second,
        // which covers a window nested in another.
        Windows()->Draw();
        return Windows()->IsModalOpenByName(id) || Windows()->IsModalOpen(Find<WindowWidget>(id));
    }
    // The only row of the information box, which then closes.
    std::u16string Message()
    {
        // An empty text comes back when the box is missing, has no row, or has more than one. Two
        // messages raised by one action therefore fail a comparison instead of passing on the
        // first of them.
        auto* list = Find<ListWidget>("informMessageList");
        std::u16string text = list && list->GetRowCount() == 1 ? list->GetCellText(0, 0) : u"";
        if (list)
            list->Clear();
        // The rows have been cleared by now, so the next call sees just what was said in between.
        // A test that leaves a message unread would find two rows at its next call and get the
        // empty text.
        return text;
    }
    // An action sent to a window as its own widgets send it.
    static bool Send(Widget* window, const char* text)
    {
        // The parsed action hangs as the first child below a throwaway root, and the whole tree
        // dies on return, so the window has it for the length of the call. The result says that
        // the window knew the action, not that it succeeded: refused choices such as "selectStaff
        // 1x 2" are expected to return true as well.
        DataNode root("__none__");
        EXPECT_TRUE(root.ParseBuffer(text, std::strlen(text)));
        return window->HandleAction(window, root.FirstChild());
    }
    // The children of a window with that id, in drawing order.
    static std::vector<Widget*> ChildrenNamed(WindowWidget* window, const char* id)
    {
        // Just the direct children are looked at. The list rows are copies sharing one id, so the
        // size of the result is the number of rows of that kind.
        std::vector<Widget*> found;
        for (Widget* child : window->GetChildren()) {
            if (child->GetId() == id)
                found.push_back(child);
        }
        return found;
    }
    static std::u16string Text(Widget* widget)
    {
        // The cast gives null both for a widget of another class and for a null pointer, so a
        // widget that is not found shows up as a readable mismatch instead of a crash. Buttons
        // pass the cast too, which is how the rows' names are read.
        auto* label = dynamic_cast<LabelWidget*>(widget);
        return label ? label->GetText() : u"<not a label>";
    }
    static bool SameColour(const float* a, const float* b)
    {
        // Compared exactly, without a tolerance: both sides must come from the same arithmetic, as
        // with 128 / 255.0f. A null colour equals nothing, not even another null.
        return a && b && a[0] == b[0] && a[1] == b[1] && a[2] == b[2] && a[3] == b[3];
    }
};

// --- The staff agency -------------------------------------------------------------------------------

class AgencyTest : public StaffCommunityTest {
protected:
    // Starts the offline session, shows the garage and opens the agency with the action the main
    // menu's button carries. Staff records put into the session before this call are still there
    // after it, which the tests with a hired member rely on. Null is returned if there is no
    // garage, so callers assert on the result; the checks in here are EXPECTs because the ASSERT
    // macros need a function returning void.
    NewAgencyShopWindow* OpenAgency()
    {
        session->Offline().Start();
        garage = Show();
        EXPECT_NE(garage, nullptr) << log.All();
        if (!garage)
            return nullptr;
        EXPECT_TRUE(Act(garage, "modeless newAgencyShopWin"));
        EXPECT_TRUE(Open("newAgencyShopWin"));
        return Find<NewAgencyShopWindow>("newAgencyShopWin");
    }
    // The names come in drawing order, so a comparison with a list of names checks the order of
    // the offers as well as their presence.
    std::vector<std::u16string> ButtonTexts(AgencyListWindow* list)
    {
        std::vector<std::u16string> texts;
        for (Widget* button : ChildrenNamed(list, "contentButton"))
            texts.push_back(Text(button));
        return texts;
    }
    // The price of the driver Lena (driver 2) in the data, and an amount as the labels write it.
    static Price LenaPrice()
    {
        // Read from the data rather than written as a number, so the expectations follow the data
        // when the price changes. The arguments are the type, 1 for a driver, and then the id
        // within that type.
        Price price;
        GetStaffPrice(1, 2, price);
        return price;
    }
    static std::u16string Thousands(std::int32_t amount)
    {
        // A 32-bit amount needs at most 11 characters with its sign and three separators more, so
        // 32 leaves ample room for the terminator.
        char16_t text[32];
        FormatThousands(text, 32, amount);
        return text;
    }
    ButtonWidget* Row(AgencyListWindow* list, const char16_t* name)
    {
        // The first row with that text wins, and null means no such offer. The ids are not
        // compared, so the name has to be unique across the types for this to find the intended
        // member.
        for (Widget* button : ChildrenNamed(list, "contentButton")) {
            if (Text(button) == name)
                return dynamic_cast<ButtonWidget*>(button);
        }
        return nullptr;
    }
    NewGarageScene* garage = nullptr;
};

TEST_F(AgencyTest, TheMainMenuOpensTheAgencyWhichListsEveryOfferByTypeButTheAiDriver)
{
    // The window is opened by its action here; the button's own action is examined below without a
    // click.
    ASSERT_NE(OpenAgency(), nullptr);
    auto* button = Find<ButtonWidget>("agencyBtn");
    ASSERT_NE(button, nullptr);
    ASSERT_NE(button->GetAction(), nullptr);
    EXPECT_STREQ(button->GetAction()->FirstChild()->Name(), "modeless");
    auto* list = Find<AgencyListWindow>("agencyListWin");
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->HasTemplates()) << log.All();
    // One header for each type, 0 to 2. The six names then follow the same type order: two race
    // queens, two drivers, two engineers. A seventh name, such as an AI driver's, would break the
    // comparison.
    EXPECT_EQ(ChildrenNamed(list, "typeTxtLabel").size(), 3u);
    EXPECT_EQ(ButtonTexts(list), (std::vector<std::u16string>{u"Mina", u"Sora", u"Kenji", u"Lena", u"Boris", u"Otto"}));
    EXPECT_TRUE(ChildrenNamed(list, "noContentLabel").empty());
    // The headers read the type names, in type order.
    const auto headers = ChildrenNamed(list, "typeTxtLabel");
    EXPECT_EQ(Text(headers[0]), u"Race queens");
    EXPECT_EQ(Text(headers[2]), u"Engineers");
    // A row's button picks its member.
    ButtonWidget* lena = Row(list, u"Lena");
    // The action is a chain, each word being the first child of the one before: "selectStaff",
    // below it "1" for the type, below that "2" for the id. It is the same tree that sending the
    // text "selectStaff 1 2" is meant to produce.
    ASSERT_NE(lena, nullptr);
    EXPECT_STREQ(lena->GetAction()->FirstChild()->Name(), "selectStaff");
    EXPECT_STREQ(lena->GetAction()->FirstChild()->FirstChild()->Name(), "1");
    EXPECT_STREQ(lena->GetAction()->FirstChild()->FirstChild()->FirstChild()->Name(), "2");
    // The keys start on the list: its first member holds the keyboard anchor.
    Widget* anchor = Windows()->GetActiveAnchor();
    ASSERT_NE(anchor, nullptr);
    EXPECT_EQ(Text(anchor), u"Mina");
}

TEST_F(AgencyTest, ATypeWithoutNamesShowsItsHeaderAndTheNoContentRow)
{
    // Opened with the full catalogue first; the smaller one is put in its place afterwards, and
    // the list is rebuilt by hand.
    NewAgencyShopWindow* agency = OpenAgency();
    ASSERT_NE(agency, nullptr);
    // A catalogue of drivers only.
    std::ofstream("driversOnly.g") << "driver\n    1 driver1\n";
    // Emptied before the load, so that the race queens and engineers of the game's catalogue do
    // not remain beside the one driver of the file.
    IdCatalog::Clear();
    {
        // The small catalogue was written to the work directory, so the resource manager is
        // swapped for one rooted there during the load, then put back on the game's resources
        // before the list is rebuilt. The temporary stream is destroyed at the end of its
        // statement, so the file is flushed and closed before it is read.
        DestroyResourceManager();
        CreateResourceManager(".");
        EXPECT_TRUE(IdCatalog::Load("driversOnly.g"));
        DestroyResourceManager();
        CreateResourceManager(GameRunPath("/Resource"));
    }
    agency->RefreshStaffList();
    AgencyListWindow* list = agency->GetList();
    // The headers do not depend on the catalogue: still three of them, with the empty row below
    // the two types that have nobody, race queens and engineers.
    EXPECT_EQ(ChildrenNamed(list, "typeTxtLabel").size(), 3u);
    EXPECT_EQ(ChildrenNamed(list, "noContentLabel").size(), 2u);
    EXPECT_EQ(ButtonTexts(list), (std::vector<std::u16string>{u"Kenji"}));
}

TEST_F(AgencyTest, AHiredMemberIsMarkedDisabledAndDrawnInTheInstalledColour)
{
    // A record in the session is what marks an offer as hired. Type and id tie it to the row; the
    // item id is the session's own number for this hire. No driver record goes with it, so the
    // marking has to work from the staff list alone.
    StaffItem lena;
    SafeWcscpy(lena.name, kStaffNameSize, u"Lena");
    lena.staffType = 1;
    lena.staffId = 2;
    lena.itemId = 40;
    session->SetStaffAndDrivers({lena}, {});
    NewAgencyShopWindow* agency = OpenAgency();
    ASSERT_NE(agency, nullptr);
    AgencyListWindow* list = agency->GetList();
    ButtonWidget* hired = Row(list, u"Lena");
    ButtonWidget* offered = Row(list, u"Kenji");
    ASSERT_NE(hired, nullptr);
    ASSERT_NE(offered, nullptr);
    EXPECT_FALSE(hired->IsEnabled());
    EXPECT_TRUE(offered->IsEnabled());
    const float grey[4] = {128 / 255.0f, 128 / 255.0f, 128 / 255.0f, 1.0f};
    EXPECT_TRUE(SameColour(hired->GetColor(), grey));
    EXPECT_FALSE(SameColour(offered->GetColor(), grey));
    // The two symbols share the six offers between them: one hired, five still to be had. A row
    // with both symbols or with neither would upset one of the counts.
    EXPECT_EQ(ChildrenNamed(list, "ownedSymbolLabel").size(), 1u);
    EXPECT_EQ(ChildrenNamed(list, "contentSymbolLabel").size(), 5u);
    EXPECT_EQ(offered->GetSound(), "sound.click");
}

TEST_F(AgencyTest, AChosenDriverShowsNamePriceAndSkillText)
{
    // The choices below build on each other in one window, so each also shows that what the last
    // one left behind has been replaced.
    NewAgencyShopWindow* agency = OpenAgency();
    ASSERT_NE(agency, nullptr);
    // The game's staff cost money alone; an online agency may ask cash as well.
    GetDataRoot()->FindPath("staff.driver2.price")->SetInt("cash", 20);
    // The cash price was written into the data before the choice, since the labels are filled by
    // the action itself. The money part is untouched by it, so the price read from the data still
    // holds.
    EXPECT_TRUE(Send(agency, "selectStaff 1 2"));
    EXPECT_EQ(Text(Find<Widget>("staffNameLabel")), u"Lena");
    EXPECT_EQ(Text(Find<Widget>("staffPriceMoneyLabel")), Thousands(LenaPrice().money));
    EXPECT_TRUE(Find<Widget>("staffPriceCashLabel")->IsVisible());
    EXPECT_EQ(Text(Find<Widget>("staffPriceCashLabel")), u"20");
    EXPECT_EQ(Text(Find<Widget>("staffStatLabel")), u"Base: Stamina, Merits: Stamina Spirit");
    EXPECT_TRUE(Find<Widget>("staffDescWin")->IsVisible());
    // A race queen: her skills with their values; no cash price, no cash label.
    EXPECT_TRUE(Send(agency, "focusStaff 0 2"));
    // "focusStaff" fills the same labels as "selectStaff". The cash label was visible for the
    // driver before, so this shows that it is hidden again and not merely left at its first state.
    EXPECT_EQ(Text(Find<Widget>("staffStatLabel")), u"Attraction: 7");
    EXPECT_FALSE(Find<Widget>("staffPriceCashLabel")->IsVisible());
    // An engineer's skills come in groups.
    EXPECT_TRUE(Send(agency, "selectStaff 2 1"));
    EXPECT_EQ(Text(Find<Widget>("staffStatLabel")), u"Strength: 2, Stamina: 3, Concentration: 1");
    // A member the catalogue does not know: logged, nothing else changes.
    EXPECT_TRUE(Send(agency, "selectStaff 2 9"));
    EXPECT_TRUE(log.Contains("Cannot find staff.")) << log.All();
    // Numbers with anything after them name nobody: Lena ("1 2") is not picked by "1x 2".
    for (const char* text : {"selectStaff 1x 2", "selectStaff 1 2.5", "focusStaff 1"}) {
        // One has a letter after the type, one a fraction in the id, one no id at all. A reader
        // that stopped at the first odd character would take both "1x 2" and "1 2.5" for type 1,
        // id 2, and the label would change to the driver's skills.
        EXPECT_TRUE(Send(agency, text));
        EXPECT_EQ(Text(Find<Widget>("staffStatLabel")), u"Strength: 2, Stamina: 3, Concentration: 1") << text;
    }
    EXPECT_TRUE(log.Contains("NewAgencyShopWindow: selectStaff refused, not two numbers; args=1x 2")) << log.All();
}

TEST_F(AgencyTest, ADriverNeedsANameOfOneToSixteenCharactersARaceQueenAnyText)
{
    NewAgencyShopWindow* agency = OpenAgency();
    ASSERT_NE(agency, nullptr);
    // Enough for both hires, and round numbers so that the sums paid can be read off: cash goes
    // from 100 to 80.
    PlayerInfo funds;
    funds.money = 100000;
    funds.cash = 100;
    session->Garage().SetPlayerInfo(funds);
    GetDataRoot()->FindPath("staff.driver2.price")->SetInt("cash", 20);
    // Counts are compared with this start, so the test does not depend on the staff a new offline
    // session may already have.
    const std::size_t before = session->GetStaffList().size();
    auto* edit = Find<EditWidget>("needNameEdit");
    EXPECT_TRUE(Send(agency, "selectStaff 1 2"));
    EXPECT_TRUE(Send(agency, "hireStaff"));
    EXPECT_TRUE(ModalOpen("confirmHireStaffWin"));
    EXPECT_FALSE(edit->IsReadOnly());
    EXPECT_EQ(std::u16string(edit->GetText()), u"Lena");
    EXPECT_EQ(Text(Find<Widget>("periodLabel")), u"Hired for 7 races.");
    // The two lengths just outside the range: 0 and 17. Neither attempt may add a record, and the
    // dialog stays usable for the next try without "hireStaff" being sent again.
    for (const char16_t* name : {u"", u"Seventeen letters"}) {
        edit->SetText(name);
        EXPECT_TRUE(Send(agency, "doHireStaff"));
        EXPECT_EQ(Message(), u"Your driver needs a name.") << "length " << std::u16string(name).size();
        EXPECT_EQ(session->GetStaffList().size(), before);
    }
    // Sixteen letters pass: one record as typed, for the data's period, installed.
    edit->SetText(u"Sixteen letters!");
    EXPECT_TRUE(Send(agency, "doHireStaff"));
    ASSERT_EQ(session->GetStaffList().size(), before + 1);
    // A reference into the session's own list, so it is read here, before the second hire below
    // adds another record.
    const StaffItem& hired = session->GetStaffList().back();
    EXPECT_EQ(std::u16string(hired.name), u"Sixteen letters!");
    EXPECT_EQ(hired.staffType, 1);
    EXPECT_EQ(hired.staffId, 2);
    EXPECT_EQ(hired.expirations, 7);
    EXPECT_EQ(hired.isInstalled, 1);
    EXPECT_EQ(hired.permanence, 0);
    EXPECT_FALSE(ModalOpen("confirmHireStaffWin"));
    // The answer came inside the call: paid, told, the row disabled; the box stays open.
    EXPECT_EQ(session->GetMoney(), 100000 - LenaPrice().money);
    EXPECT_EQ(session->GetCash(), 100 - 20);
    EXPECT_TRUE(ModalOpen("informMessageWin"));
    EXPECT_EQ(Message(), u"Welcome to your team!");
    EXPECT_FALSE(Row(agency->GetList(), u"Lena")->IsEnabled());

    // A race queen without "period": any text, 7 races, not installed, read-only name.
    EXPECT_TRUE(Send(agency, "selectStaff 0 2"));
    // The same edit box serves both kinds of staff, so its read-only state has to be set anew for
    // each dialog: the driver's hire left it writable.
    EXPECT_TRUE(Send(agency, "hireStaff"));
    EXPECT_TRUE(edit->IsReadOnly());
    // The text that stopped the driver's hire passes here, so the length rule depends on the type
    // of the chosen member and not on the dialog.
    edit->SetText(u"");
    EXPECT_TRUE(Send(agency, "doHireStaff"));
    ASSERT_EQ(session->GetStaffList().size(), before + 2);
    EXPECT_EQ(session->GetStaffList().back().expirations, 7);
    EXPECT_EQ(session->GetStaffList().back().isInstalled, 0);
    EXPECT_EQ(session->GetStaffList().back().staffType, 0);
}

TEST_F(AgencyTest, TheChecksBeforeTheDialogAndTheServersResults)
{
    NewAgencyShopWindow* agency = OpenAgency();
    ASSERT_NE(agency, nullptr);
    // Not enough money.
    EXPECT_TRUE(Send(agency, "selectStaff 0 1"));
    EXPECT_TRUE(Send(agency, "hireStaff"));
    EXPECT_EQ(Message(), u"You do not have enough money.");
    EXPECT_FALSE(ModalOpen("confirmHireStaffWin"));
    // Already hired.
    StaffItem mina;
    mina.staffType = 0;
    mina.staffId = 1;
    // The race queen is still chosen and there is still no money, yet the message is now about the
    // earlier hire. That check therefore comes before the one on the funds; turning them round
    // would change the text expected here.
    session->SetStaffAndDrivers({mina}, {});
    EXPECT_TRUE(Send(agency, "hireStaff"));
    EXPECT_EQ(Message(), u"You have hired this one already.");
    // The server's answers.
    const struct {
        int result;
        const char16_t* text;
    } cases[] = {{3, u"You cannot hire any more staff."}, {1, u"The hire failed."}, {2, u"The hire failed."},
                 {4, u"The hire failed."}};
    // The balance was 0, so it is exactly 50000 from here on and a failed hire that took money
    // would show at once.
    session->AddMoney(50000);
    for (const auto& c : cases) {
        // The answer is handed straight to the window, with no request before it. Result 3 has a
        // text of its own; 1, 2 and 4 share the general one.
        agency->OnHireResult(c.result);
        EXPECT_EQ(Message(), c.text) << c.result;
        EXPECT_EQ(session->GetMoney(), 50000) << c.result;
    }
    // Result 0 takes the price of the member chosen at that moment. It is the answer that pays,
    // not the request.
    agency->OnHireResult(0);
    EXPECT_EQ(Message(), u"Welcome to your team!");
    Price minasPrice;
    GetStaffPrice(0, 1, minasPrice);
    // With a price of 0 the next comparison would hold even if nothing were paid.
    ASSERT_GT(minasPrice.money, 0);
    EXPECT_EQ(session->GetMoney(), 50000 - minasPrice.money);
}

TEST_F(AgencyTest, AListWithoutItsTemplatesOrWithABadColourIsLoggedAndBuildsNoRows)
{
    NewAgencyShopWindow* agency = OpenAgency();
    ASSERT_NE(agency, nullptr);
    // A definition with one of the seven templates, the header's background, and a colour word in
    // place of a colour value. The list has to name the six others in its log line and still come
    // out of Eval usable.
    const char* text = "agencyListWindow\n    id brokenList\n    bounds ( x 0, y 0, width 200, height 300 )\n"
                       "    installedColor \"grey\"\n"
                       "    label ( id typeBgLabel, bounds ( x 0, y 270, width 200, height 30 ) )\n";
    DataNode root("__none__");
    ASSERT_TRUE(root.ParseBuffer(text, std::strlen(text)));
    // Stands alone, outside the scene's windows, so the broken definition leaves the agency's real
    // list as it is.
    AgencyListWindow list;
    list.Eval(root.FirstChild());
    EXPECT_FALSE(list.HasTemplates());
    EXPECT_TRUE(log.Has("AgencyListWindow(brokenList): missing row templates; ids=typeImgLabel,typeTxtLabel,"
                        "noContentLabel,contentSymbolLabel,ownedSymbolLabel,contentButton"))
        << log.All();
    EXPECT_TRUE(log.Has("AgencyListWindow(brokenList): installedColor does not parse; value=grey"));
    // A negative alpha is the mark for having no installed colour, which cannot be mistaken for a
    // parsed one.
    EXPECT_LT(list.GetInstalledColor()[3], 0.0f);
    EXPECT_TRUE(list.GetChildren().empty()) << "the templates leave nothing behind";
    // The three ways of adding a row are tried in turn. Without templates there is nothing to
    // copy, so each must leave the list empty.
    list.AddTypeHeader("driver");
    list.AddNoContentRow();
    list.AddStaffRow(1, 1, u"Kenji", false);
    EXPECT_TRUE(list.GetChildren().empty());
}

TEST_F(AgencyTest, ADetailsColourThatDoesNotParseIsLoggedAndBlack)
{
    ASSERT_NE(OpenAgency(), nullptr);
    DataNode* definition = FindDefinitionById("driverWindow", "staffInfoWin");
    ASSERT_NE(definition, nullptr);
    // A copy, so that the bad colour does not reach the definition the other windows are made
    // from. The pointer owns the copy, which outlives the window evaluated from it just below.
    std::unique_ptr<DataNode> copy(definition->Clone());
    // Five digits after the sign. Here the fallback is opaque black, unlike the agency list's
    // negative alpha, and the merit colour beside it is still read from the definition.
    copy->SetString("baseColor", "#12345");
    DriverWindow window;
    window.Eval(copy.get());
    EXPECT_TRUE(log.Has("DriverWindow: colour does not parse; key=baseColor value=#12345")) << log.All();
    const float black[4] = {0, 0, 0, 1};
    EXPECT_TRUE(SameColour(window.GetBaseColor(), black));
    EXPECT_FALSE(SameColour(window.GetMeritColor(), black));
}

// --- The staff details --------------------------------------------------------------------------------

class DriverWindowTest : public AgencyTest {
protected:
    // The details window lies inside the agency's, so the agency is opened first and searched. A
    // window that is absent or of another class gives null through the cast, and one assertion in
    // the test covers these cases.
    DriverWindow* Details()
    {
        NewAgencyShopWindow* agency = OpenAgency();
        return agency ? dynamic_cast<DriverWindow*>(agency->FindWidget("staffInfoWin")) : nullptr;
    }
    std::u16string Label(DriverWindow* window, const char* id) { return Text(window->FindWidget(id)); }
};

TEST_F(DriverWindowTest, AnOfferedRaceQueenShowsNamesAndDescriptionOnly)
{
    DriverWindow* details = Details();
    ASSERT_NE(details, nullptr);
    // Type 0, id 1. The window is filled directly, without being opened.
    details->ShowAgencyStaff(0, 1);
    EXPECT_EQ(Label(details, "driverName"), u"Mina");
    EXPECT_EQ(Label(details, "driverName2"), u"Mina");
    auto* desc = dynamic_cast<ListWidget*>(details->FindWidget("driverDesc"));
    ASSERT_EQ(desc->GetRowCount(), 1);
    EXPECT_EQ(std::u16string(desc->GetCellText(0, 0)), u"Cheerful and well known at every circuit.");
    auto* tabs = dynamic_cast<TabbedWindowWidget*>(details->FindWidget("driverInfoTab"));
    EXPECT_EQ(tabs->GetSelectedTab(), 0);
    // The second tab holds what just a driver has, so its button is hidden. The first tab has to
    // be the selected one, or the window would stand on a page with no button.
    EXPECT_FALSE(tabs->GetTab(1)->button->IsVisible());
    for (int i = 0; i < DriverWindow::kSkillCount; ++i)
        EXPECT_TRUE(details->GetSkillLabel(i)->GetText().empty()) << i;
    EXPECT_TRUE(Label(details, "driverPrice").empty());
}

TEST_F(DriverWindowTest, AnOfferedDriverIsLevelOneWithoutExperienceAndItsBaseAndMeritsColoured)
{
    DriverWindow* details = Details();
    ASSERT_NE(details, nullptr);
    // A merit that names no skill changes nothing.
    GetDataRoot()->FindPath("staff.driver2.skills.merits")->AppendChild(new DataNode("sped"));
    // The data was changed before the call, because the window reads merits while it is being
    // filled. The extra word "sped" must neither colour a label nor stop the two real merits from
    // being found.
    details->ShowAgencyStaff(1, 2);
    auto* tabs = dynamic_cast<TabbedWindowWidget*>(details->FindWidget("driverInfoTab"));
    EXPECT_TRUE(tabs->GetTab(1)->button->IsVisible());
    EXPECT_EQ(Label(details, "driverLevel"), u"1");
    // An offer has no record in the session, so both figures are 0. For a hired driver the
    // brackets hold the experience of a level instead, as the hired driver's test shows.
    EXPECT_EQ(Label(details, "driverExp"), u"0(0)");
    // Plain digits here, while the agency's own price label writes the same amount through the
    // thousands format.
    EXPECT_EQ(Label(details, "driverPrice"), Utf8ToUtf16(std::to_string(LenaPrice().money)));
    EXPECT_EQ(Label(details, "driverAge"), u"24");
    EXPECT_EQ(Label(details, "driverCountry"), u"Germany");
    EXPECT_EQ(Label(details, "driverHeight"), u"168Cm");
    EXPECT_EQ(Label(details, "driverWeight"), u"68Kg");
    EXPECT_EQ(Label(details, "driverStrength"), u"14");
    EXPECT_EQ(Label(details, "driverConcentration"), u"15");
    // Base "stamina", merits "stamina", "spirit", "sped": stamina and spirit in the merit colour.
    for (int i = 0; i < DriverWindow::kSkillCount; ++i) {
        // The labels run in window order: strength, stamina, condition, concentration, spirit,
        // intelligence, attraction. Index 1 is therefore stamina and index 4 spirit.
        const bool merit = i == 1 || i == 4;
        EXPECT_TRUE(SameColour(details->GetSkillLabel(i)->GetColor(),
                               merit ? details->GetMeritColor() : details->GetNormalColor()))
            << DriverWindow::kSkillKeys[i];
    }
    // Kenji: base concentration, merits concentration and strength.
    details->ShowAgencyStaff(1, 1);
    // Stamina, index 1, was a merit of the driver shown before and must be back in the normal
    // colour, so the colours are set for all the labels on each fill and not just for the merits.
    EXPECT_TRUE(SameColour(details->GetSkillLabel(0)->GetColor(), details->GetMeritColor()));
    EXPECT_TRUE(SameColour(details->GetSkillLabel(1)->GetColor(), details->GetNormalColor()));
    EXPECT_TRUE(SameColour(details->GetSkillLabel(3)->GetColor(), details->GetMeritColor()));
    // A driver whose data has no "skills": the figures, but no skill values.
    delete GetDataRoot()->FindPath("staff.driver1")->RemoveChildNamed("skills");
    // The same driver shown again. The strength label held a value from the last call, so an empty
    // text proves that the labels are cleared before they are filled.
    details->ShowAgencyStaff(1, 1);
    EXPECT_EQ(Label(details, "driverAge"), u"27");
    EXPECT_TRUE(Label(details, "driverStrength").empty());
    // An id the catalogue does not know leaves the window empty.
    details->ShowAgencyStaff(1, 77);
    EXPECT_TRUE(Label(details, "driverName").empty());
    EXPECT_TRUE(Label(details, "driverLevel").empty());
}

TEST_F(DriverWindowTest, AHiredDriverShowsTheSessionsRecordInWindowOrder)
{
    // The session keeps two records for a hired driver. The staff record has the name and the
    // catalogue id, the driver record the level and skills; the staff's item id, 31, equals the
    // driver's id and joins them.
    StaffItem kenji;
    SafeWcscpy(kenji.name, kStaffNameSize, u"Speedy");
    kenji.staffType = 1;
    kenji.staffId = 1;
    kenji.itemId = 31;
    DriverInfo info;
    info.driverId = 31;
    info.level = 25;
    info.experience = 123;
    // Fields 1..7 in record order: strength, concentration, stamina, condition, spirit,
    // intelligence, attraction.
    info.strength = 1;
    info.concentration = 2;
    info.stamina = 3;
    info.condition = 4;
    info.spirit = 5;
    info.intelligence = 6;
    info.attraction = 7;
    session->SetStaffAndDrivers({kenji}, {info});
    DriverWindow* details = Details();
    ASSERT_NE(details, nullptr);
    // The arguments are type and catalogue id, not the item id. The name expected is the one in
    // the session's record, not the catalogue's.
    details->ShowHiredStaff(1, 1);
    EXPECT_EQ(Label(details, "driverName"), u"Speedy");
    EXPECT_EQ(Label(details, "driverLevel"), u"25");
    // Level 25 shows its own figure in the brackets, whereas level 3 below shows that of the next
    // level.
    EXPECT_EQ(Label(details, "driverExp"), u"123(" + Utf8ToUtf16(std::to_string(DriverExpForLevel(25))) + u")");
    // Window order against record order: concentration is second in the record and fourth in the
    // window, so its 2 stands after stamina's 3 and condition's 4.
    const char16_t* expected[] = {u"1", u"3", u"4", u"2", u"5", u"6", u"7"};
    for (int i = 0; i < DriverWindow::kSkillCount; ++i)
        EXPECT_EQ(details->GetSkillLabel(i)->GetText(), expected[i]) << DriverWindow::kSkillKeys[i];
    // Level 3 shows the experience of level 4.
    info.level = 3;
    session->SetStaffAndDrivers({kenji}, {info});
    details->ShowHiredStaff(1, 1);
    EXPECT_EQ(Label(details, "driverExp"), u"123(" + Utf8ToUtf16(std::to_string(DriverExpForLevel(4))) + u")");
    // Not hired: one line, the window empty.
    details->ShowHiredStaff(1, 2);
    EXPECT_TRUE(log.Has("Cannot find a staff; type=1, id=2"));
    EXPECT_TRUE(Label(details, "driverName").empty());
    // No record of the driver: one line, the name stays, the figures do not.
    session->SetStaffAndDrivers({kenji}, {});
    details->ShowHiredStaff(1, 1);
    EXPECT_TRUE(log.Has("Cannot find a driver; type=1. id=1"));
    EXPECT_EQ(Label(details, "driverName"), u"Speedy");
    EXPECT_TRUE(Label(details, "driverLevel").empty());
    // The indices run from 0 to 6, so 7 is the first one outside. It gives 0 and a log line rather
    // than a value from beyond the skills.
    EXPECT_EQ(DriverWindow::GetDriverSkill(info, 7), 0);
    EXPECT_TRUE(log.Has("unknown skill name 7"));
}

TEST_F(DriverWindowTest, OpenedFromTheAgencyWithTheChosenMember)
{
    NewAgencyShopWindow* agency = OpenAgency();
    ASSERT_NE(agency, nullptr);
    // The action is known to the window even with nobody chosen, so it returns true and the
    // details simply stay shut.
    EXPECT_TRUE(Send(agency, "openStaffInfoWin"));
    EXPECT_FALSE(ModalOpen("staffInfoWin")) << "nothing chosen";
    EXPECT_TRUE(Send(agency, "selectStaff 1 2"));
    EXPECT_TRUE(Send(agency, "openStaffInfoWin"));
    EXPECT_TRUE(ModalOpen("staffInfoWin"));
    EXPECT_EQ(Text(agency->FindWidget("driverName")), u"Lena");
}

// --- The profile ------------------------------------------------------------------------------------

class ProfileTest : public StaffCommunityTest {
protected:
    // No session is started for it: the tests here hand the window a finished profile, so the
    // figures depend on that record alone.
    UserProfileWindow* Profile()
    {
        if (!Show())
            return nullptr;
        return Find<UserProfileWindow>("userProfileWin");
    }
    std::u16string Label(UserProfileWindow* window, const char* id) { return Text(window->FindWidget(id)); }
};

TEST_F(ProfileTest, CountsFinishesAndTheThreeRates)
{
    UserProfileWindow* window = Profile();
    ASSERT_NE(window, nullptr) << log.All();
    PlayerProfile profile;
    SafeWcscpy(profile.name, kPlayerNameSize, u"Ann");
    SafeWcscpy(profile.furtherText, kRoomTitleSize, u"Speedy");
    profile.licenseLevel = 2;
    profile.ownedCarCount = 3;
    // The counters come in pairs, personal (I) and team (T). The totals add them: 6 + 4 = 10 races
    // and 8 + 4 = 12 official ones.
    PlayerInfoStat& stat = profile.stats;
    stat.totalPrizes = 4500;
    stat.totalRacesI = 6;
    stat.totalRacesT = 4;
    stat.effRacesI = 8;
    stat.effRacesT = 4;
    // Rates from these numbers: 3 golds in 8 personal races give 37.5%, all 6 medals in 8 give
    // 75%, 1 team gold in 4 gives 25%. Manner is the share of races not left, (10 - 2) / 10 = 80%.
    stat.numGold = 3;
    stat.numSilver = 2;
    stat.numBronze = 1;
    stat.numWinT = 9;      // not shown
    stat.numGoldT = 1;
    stat.numOut = 2;
    // Ten one-letter results, copied without a terminator. The letter that occurs twice makes the
    // 2 under G, two others make one count each, and the six z's are counted under no label, so
    // the four labels add up to 4.
    std::memcpy(stat.last10, "ccdbzzzzzz", 10);
    window->SetProfile(profile);
    const struct {
        const char* id;
        const char16_t* text;
    } expected[] = {
        {"nickname", u"Ann"}, {"license", u"Rookie"}, {"driverName", u"Speedy"}, {"totalOwnedCars", u"3 cars"},
        {"totalGame", u"10"}, {"totalGameP", u"6"}, {"totalGameT", u"4"}, {"officialGame", u"12"},
        {"officialGameP", u"8"}, {"officialGameT", u"4"}, {"officialRecordG", u"3"}, {"officialRecordS", u"2"},
        {"officialRecordC", u"1"}, {"officialRecordT", u"1"}, {"totalPrize", u"4500"}, {"lastTenRecordG", u"2"},
        {"lastTenRecordS", u"1"}, {"lastTenRecordC", u"0"}, {"lastTenRecordT", u"1"},
        {"personWinRate", u"37.5% / 75.0%"}, {"teamWinRate", u"25.0%"}, {"mannerRate", u"80.0%"},
    };
    for (const auto& e : expected)
        EXPECT_EQ(Label(window, e.id), e.text) << e.id;
}

TEST_F(ProfileTest, RatesWithoutGamesOrWithCountersOutOfRange)
{
    UserProfileWindow* window = Profile();
    ASSERT_NE(window, nullptr);
    // Each record is built by a lambda called on the spot, so a case names just the counters that
    // matter to it and the rest keep their defaults.
    const struct {
        const char* what;
        PlayerInfoStat stat;
        const char16_t* person;
        const char16_t* team;
        const char16_t* manner;
    } cases[] = {
        // No official personal games: 0 whatever the finishes say; no games: manner 0, not 100.
        {"no games", [] { PlayerInfoStat s; s.numGold = 4; s.numSilver = 1; return s; }(), u"0.0% / 0.0%", u"0.0%",
         u"0.0%"},
        // Signed counters from the server: a negative divisor gives 0, rates stay within 0..100.
        {"negative counters",
         [] {
             // Team: 5 golds in 2 races would be 250% and is held at 100. Manner: (10 - -5) / 10
             // would be 150% and is held there too. The personal rates have the divisor -4 and
             // become 0 rather than a negative share.
             PlayerInfoStat s;
             s.effRacesI = -4;
             s.numGold = 2;
             s.effRacesT = 2;
             s.numGoldT = 5;
             s.totalRacesI = 10;
             s.numOut = -5;
             return s;
         }(),
         u"0.0% / 0.0%", u"100.0%", u"100.0%"},
        {"more out than games",
         [] {
             // The lower end: -1 gold in 4 races would be -25%, and (3 - 7) / 3 is below zero as
             // well; both are held at 0. The team has no races, so its 0 comes from the divisor.
             PlayerInfoStat s;
             s.effRacesI = 4;
             s.numGold = -1;
             s.totalRacesT = 3;
             s.numOut = 7;
             return s;
         }(),
         u"0.0% / 0.0%", u"0.0%", u"0.0%"},
    };
    for (const auto& c : cases) {
        PlayerProfile profile;
        profile.stats = c.stat;
        // A level outside the known licences reads as no licence, whatever the counters say.
        profile.licenseLevel = 77;
        window->SetProfile(profile);
        EXPECT_EQ(Label(window, "personWinRate"), c.person) << c.what;
        EXPECT_EQ(Label(window, "teamWinRate"), c.team) << c.what;
        EXPECT_EQ(Label(window, "mannerRate"), c.manner) << c.what;
        EXPECT_EQ(Label(window, "license"), u"No licence") << c.what;
    }
    // The result is already in percent and is not rounded; the single decimal place belongs to the
    // labels.
    EXPECT_FLOAT_EQ(UserProfileWindow::Rate(1, 3), 33.333332f);
    // Counters at the ends of their range add up without wrapping round.
    PlayerProfile profile;
    // The sums stop at the ends of the 32-bit range. Adding 5 to the largest value in 32 bits
    // would come out as -2147483644, and the label would show a negative number of races.
    profile.stats.totalRacesI = std::numeric_limits<std::int32_t>::max();
    profile.stats.totalRacesT = 5;
    profile.stats.effRacesI = std::numeric_limits<std::int32_t>::min();
    profile.stats.effRacesT = -5;
    window->SetProfile(profile);
    EXPECT_EQ(Label(window, "totalGame"), u"2147483647");
    EXPECT_EQ(Label(window, "officialGame"), u"-2147483648");
}

// --- The community window --------------------------------------------------------------------------------

CommunityMember Member(const char16_t* name, std::uint32_t id, std::uint32_t online, std::uint32_t grade = 0)
{
    // The online codes, as the friends tab writes them: 0 offline, 1 online, 2 racing. The grade
    // matters in club lists alone, where 1 is an applicant and 6 the owner; friends and mutes
    // leave it at 0.
    CommunityMember member;
    SafeWcscpy(member.name, kPlayerNameSize, name);
    member.playerId = id;
    member.online = online;
    member.grade = grade;
    return member;
}

// Opens the community window and keeps it in a member for the helpers, so OpenCommunity must come
// before SetList and EnabledItems. The lists are numbered by kind: 0 friends, 1 mutes, 2 club
// members. A test puts a list into the session, lets the window rebuild its rows, selects one and
// sends the action; the outcome is read back from the rows and from the session's copy of the
// list.
class CommunityTest : public StaffCommunityTest {
protected:
    CommunityWindow* OpenCommunity(bool offline = true)
    {
        if (offline)
            session->Offline().Start();
        // Named before the garage is shown. The club and mail tests count on this name being the
        // player's own, as with the mail sent to oneself.
        session->Garage().SetPlayerName(u"Ann");
        garage = Show();
        EXPECT_NE(garage, nullptr) << log.All();
        if (!garage)
            return nullptr;
        EXPECT_TRUE(Act(garage, "modeless newCommunityWin"));
        EXPECT_TRUE(Open("newCommunityWin"));
        community = Find<CommunityWindow>("newCommunityWin");
        return community;
    }
    void SetList(int kind, const std::vector<CommunityMember>& members)
    {
        // The session first, then the window, which fills its rows from the session. A second call
        // replaces the list of that kind rather than adding to it.
        ChannelFeed(*session).CommunityList(kind, static_cast<int>(members.size()), members.data());
        community->RefreshList(kind);
    }
    ListWidget* List() { return Find<ListWidget>("communityList"); }
    void Select(const char16_t* name)
    {
        // Looked up by the name in column 0, because the rows need not stand in the order they
        // were sent. A name that is missing ends this helper alone: the test goes on after the
        // failure is recorded.
        const int row = List()->FindRow(name, 0);
        ASSERT_GE(row, 0);
        List()->SelectRow(row);
    }
    std::vector<std::string> EnabledItems(int kind)
    {
        // The ids keep the popup's own order, so the expected lists must be written in that order.
        // Items that are there but disabled are left out.
        std::vector<std::string> enabled;
        for (const auto& item : community->GetPopup(kind)->GetItems()) {
            if (item.enabled)
                enabled.push_back(item.id);
        }
        return enabled;
    }
    WListWidget* Members() { return Find<WListWidget>("clubMemberList"); }
    // Accepts a null item, so asking for the text of a row that does not exist fails as a
    // comparison. The pointer must not be used for anything else without a check.
    static Widget* In(Widget* item, const char* id) { return item ? item->FindWidget(id) : nullptr; }
    static MailItem Mail(std::uint32_t id, const char* stamp, const char16_t* from)
    {
        // Sender, id and time are what the tests vary; subject and text are the same for each
        // mail, and the read mark keeps its default, which shows as new.
        MailItem mail;
        mail.mailId = id;
        SafeStrcpy(mail.timeStamp, kTimeStampSize, stamp);
        SafeWcscpy(mail.senderName, kPlayerNameSize, from);
        SafeWcscpy(mail.title, kMailTitleSize, u"Hi");
        SafeWcscpy(mail.text, kMailTextSize, u"Hello there");
        return mail;
    }

    NewGarageScene* garage = nullptr;
    CommunityWindow* community = nullptr;
};

TEST_F(CommunityTest, TheMainMenuOpensItOnTheFriendsTabWithStatusAndColour)
{
    ASSERT_NE(OpenCommunity(), nullptr);
    auto* button = Find<ButtonWidget>("communityMenuBtn");
    ASSERT_NE(button, nullptr);
    EXPECT_STREQ(button->GetAction()->FirstChild()->FirstChild()->Name(), "newCommunityWin");
    EXPECT_EQ(Find<TabbedWindowWidget>("communityTab")->GetSelectedTab(), 0);
    EXPECT_TRUE(Find<Widget>("mailListWin")->IsVisible());
    EXPECT_FALSE(Find<Widget>("mailWriteWin")->IsVisible());
    EXPECT_FALSE(Find<Widget>("mailReadWin")->IsVisible());
    for (int kind = 0; kind < 3; ++kind)
        EXPECT_NE(community->GetPopup(kind), nullptr) << kind;
    // One friend for each status, and the offline one is sent first but listed last. Column 0 is
    // the name, column 1 the status in words; the offline row is dark, 0.1 in red against 1.0.
    SetList(0, {Member(u"Zed", 1, 0), Member(u"Bo", 2, 1), Member(u"Cy", 3, 2)});
    ASSERT_EQ(List()->GetRowCount(), 3);
    EXPECT_EQ(std::u16string(List()->GetCellText(0, 0)), u"Bo");
    EXPECT_EQ(std::u16string(List()->GetCellText(0, 1)), u"Online");
    EXPECT_EQ(std::u16string(List()->GetCellText(1, 1)), u"Racing");
    EXPECT_EQ(std::u16string(List()->GetCellText(2, 1)), u"Offline");
    EXPECT_FLOAT_EQ(List()->GetRowColor(2)[0], 0.1f);
    EXPECT_FLOAT_EQ(List()->GetRowColor(0)[0], 1.0f);
    // The selection stays with its name when the list is rebuilt.
    Select(u"Cy");
    // One friend is added and the status of the selected one changes, so a selection kept by row
    // number could end up on somebody else.
    SetList(0, {Member(u"Zed", 1, 0), Member(u"Bo", 2, 1), Member(u"Cy", 3, 1), Member(u"Al", 4, 1)});
    EXPECT_EQ(std::u16string(List()->GetSelectedText()), u"Cy");
}

TEST_F(CommunityTest, AFriendsPopupFollowsTheStatus)
{
    ASSERT_NE(OpenCommunity(), nullptr);
    SetList(0, {Member(u"Off", 1, 0), Member(u"Racer", 2, 2), Member(u"On", 3, 1)});
    const struct {
        const char16_t* name;
        std::vector<std::string> enabled;
    } cases[] = {
        {u"Off", {"remove"}},
        {u"Racer", {"whisper", "playerInfo", "remove"}},
        {u"On", {"whisper", "playerInfo", "invite", "follow", "remove"}},
    };
    for (const auto& c : cases) {
        Select(c.name);
        // The popup's items are enabled for the row selected at this moment, so the selection must
        // come first. One popup object serves the friends list each time, which is why its items
        // are compared anew after each action.
        EXPECT_TRUE(Send(community, "popup ( x 100, y 200 )"));
        EXPECT_EQ(EnabledItems(0), c.enabled) << std::string(c.name, c.name + 0);
        EXPECT_EQ(Windows()->GetPopup(), community->GetPopup(0));
    }
}

TEST_F(CommunityTest, OnlineOnlyHidesOfflineEntriesButTheLimitCountsThemAll)
{
    ASSERT_NE(OpenCommunity(), nullptr);
    std::vector<CommunityMember> members;
    std::vector<std::u16string> names;
    // The names P100 to P149, all of one length. The first 20 are offline.
    for (int i = 0; i < 50; ++i)
        names.push_back(u"P" + Utf8ToUtf16(std::to_string(100 + i)));
    for (int i = 0; i < 50; ++i)
        members.push_back(Member(names[static_cast<std::size_t>(i)].c_str(), static_cast<std::uint32_t>(i + 1), i < 20 ? 0 : 1));
    // Setting the field does not send the check's action, so it takes effect when the list is next
    // rebuilt, here by SetList.
    Find<CheckWidget>("showOnlineOnlyCheck")->isChecked = true;
    SetList(0, members);
    EXPECT_EQ(List()->GetRowCount(), 30);
    // 30 rows are shown, but the list holds 50, the limit, so nobody can be added. With 49 the
    // button is back, though the number of rows has fallen by just one.
    EXPECT_FALSE(Find<Widget>("communityAddBtn")->IsEnabled());
    members.pop_back();
    SetList(0, members);
    EXPECT_EQ(List()->GetRowCount(), 29);
    EXPECT_TRUE(Find<Widget>("communityAddBtn")->IsEnabled());
    // "toggleOnlineOnly" redraws at once.
    Find<CheckWidget>("showOnlineOnlyCheck")->isChecked = false;
    // The field was changed without a click, so the action a click would send has to follow by
    // hand. All 49 entries are shown now, the 20 offline ones among them.
    EXPECT_TRUE(Send(community, "toggleOnlineOnly"));
    EXPECT_EQ(List()->GetRowCount(), 49);
}

TEST_F(CommunityTest, OnlyTheOwnerSeesApplicantsWithTheirButtons)
{
    ASSERT_NE(OpenCommunity(), nullptr);
    const std::vector<CommunityMember> members = {Member(u"Ann", 1, 1, 6), Member(u"Bo", 2, 1, 1),
                                                  Member(u"Cy", 3, 0, 3)};
    // Put into the session without a refresh: switching to the club tab in the loop fills the
    // rows. The three are the owner (6), an applicant (1) and a member (3).
    ChannelFeed(*session).CommunityList(2, 3, members.data());
    for (const int grade : {5, 6}) {
        // The player's own grade is set here and not taken from the member list. Grade 5 is the
        // highest that is not the owner, so it marks the border: two rows without the applicant,
        // then three with him.
        session->Community().SetClub(u"Racers", static_cast<std::uint32_t>(grade));
        EXPECT_TRUE(Send(community, "setCommunityTab club"));
        EXPECT_TRUE(Find<Widget>("clubMemberWin")->IsVisible());
        EXPECT_FALSE(Find<Widget>("clubListWin")->IsVisible());
        EXPECT_EQ(Text(Find<Widget>("clubNameLabel")), u"Racers");
        EXPECT_EQ(Find<Widget>("disbandClubBtn")->IsVisible(), grade == 6);
        EXPECT_EQ(Find<Widget>("quitClubBtn")->IsVisible(), grade != 6);
        WListWidget* list = Members();
        ASSERT_EQ(list->GetItemCount(), grade == 6 ? 3 : 2) << grade;
        if (grade == 6) {
            Widget* applicant = list->GetItem(1);
            EXPECT_EQ(Text(In(applicant, "memberNameLabel")), u"Bo");
            EXPECT_TRUE(In(applicant, "memberJoinAcceptBtn")->IsVisible());
            EXPECT_TRUE(In(applicant, "memberJoinRejectBtn")->IsVisible());
            // An applicant's row has the two buttons where a member's row has the status.
            EXPECT_FALSE(In(applicant, "memberStatusLabel")->IsVisible());
            EXPECT_TRUE(In(list->GetItem(0), "memberOwnerLabel")->IsVisible());
            EXPECT_FALSE(In(list->GetItem(2), "memberJoinAcceptBtn")->IsVisible());
            EXPECT_EQ(Text(In(list->GetItem(2), "memberStatusLabel")), u"Offline");
        }
    }
    // A row index the list does not have: ignored, one line.
    EXPECT_TRUE(Send(community, "clubMemberList ( index 9, type childAction, action ( acceptJoin ) )"));
    EXPECT_TRUE(log.Contains("no such member row; index=9")) << log.All();
    // Accepting the applicant raises its grade; the list follows in the next frame.
    EXPECT_TRUE(Send(community, "clubMemberList ( index 1, type childAction, action ( acceptJoin ) )"));
    // The accepted applicant is redrawn by the window's update and not inside the action, so
    // without this frame the row would still show its buttons.
    community->Update(16);
    const CommunityMember* bo = nullptr;
    for (const auto& entry : *session->GetCommunityList(2)) {
        if (std::u16string(entry.second.name) == u"BO" || std::u16string(entry.second.name) == u"Bo")
            bo = &entry.second;
    }
    ASSERT_NE(bo, nullptr);
    // From 1, an applicant, to 2, the lowest grade of a member. The row's status label is visible
    // again because of it.
    EXPECT_EQ(bo->grade, 2u);
    EXPECT_TRUE(In(Members()->GetItem(1), "memberStatusLabel")->IsVisible());
}

TEST_F(CommunityTest, ClubPagesShowTheirCountAndMoveOnlyWithinThem)
{
    ASSERT_NE(OpenCommunity(), nullptr);
    EXPECT_TRUE(Send(community, "setCommunityTab club"));
    EXPECT_TRUE(Find<Widget>("clubListWin")->IsVisible());
    // Offline the session answers itself, with the clubs it has: none yet.
    EXPECT_EQ(Text(Find<Widget>("pageOfClubList")), u"0/0");
    EXPECT_EQ(Find<WListWidget>("clubList")->GetItemCount(), 0);
    // No clubs at all: "0/0", and neither move asks for a page.
    community->OnClubList(0, 0, 0, nullptr);
    EXPECT_EQ(Text(Find<Widget>("pageOfClubList")), u"0/0");
    EXPECT_EQ(Find<WListWidget>("clubList")->GetItemCount(), 0);
    // The page count would change if the offline session had answered a request, so a count still
    // at 0 shows that both moves stopped at the window.
    EXPECT_TRUE(Send(community, "showNextClub"));
    EXPECT_TRUE(Send(community, "showPrevClub"));
    EXPECT_EQ(community->GetClubPageCount(), 0) << "a page was asked for";
    // Page 2 of 3: both moves ask.
    ClubEntry clubs[2];
    SafeWcscpy(clubs[0].clubName, kClubNameSize, u"Racers");
    SafeWcscpy(clubs[0].description, kClubIntroductionSize, u"Fast ones");
    SafeWcscpy(clubs[0].masterName, kPlayerNameSize, u"Bo");
    SafeStrcpy(clubs[0].timeStamp, kTimeStampSize, "20090307080509");
    clubs[0].memberCount = 12;
    // Seven characters are no full time stamp, so this club's date stays empty. The first club's
    // 14 digits give year, month and day with two digits each: 20090307 becomes 09.03.07.
    SafeStrcpy(clubs[1].timeStamp, kTimeStampSize, "2009030");
    // The arguments are the number of pages, the page counted from 0, the number of entries and
    // the entries. Page 1 of 3 is therefore written "2/3".
    community->OnClubList(3, 1, 2, clubs);
    EXPECT_EQ(Text(Find<Widget>("pageOfClubList")), u"2/3");
    Widget* first = Find<WListWidget>("clubList")->GetItem(0);
    EXPECT_TRUE(first->IsShown()) << "an item the list draws";
    EXPECT_EQ(Text(In(first, "clubNameLabel")), u"Racers");
    EXPECT_EQ(Text(In(first, "clubMasterLabel")), u"Bo");
    EXPECT_EQ(Text(In(first, "clubNumMemberLabel")), u"12 players");
    EXPECT_EQ(Text(In(first, "clubCreateDateLabel")), u"09.03.07");
    EXPECT_EQ(Text(In(Find<WListWidget>("clubList")->GetItem(1), "clubCreateDateLabel")), u"");
    EXPECT_TRUE(Send(community, "showNextClub"));
    EXPECT_EQ(community->GetClubPage(), 2);
    // The same answer once more, to stand on page 1 again: from there the step back must ask for
    // page 0, as the step forward asked for page 2.
    community->OnClubList(3, 1, 2, clubs);
    EXPECT_TRUE(Send(community, "showPrevClub"));
    EXPECT_EQ(community->GetClubPage(), 0);
    // A search asks for its first page with the text: offline it finds the player's own club
    // by a part of its name, and nothing else.
    session->CreateClub(u"Fastlane", u"Quick ones");
    Find<EditWidget>("clubSearchEdit")->SetText(u"lane");
    EXPECT_TRUE(Send(community, "searchClub"));
    ASSERT_EQ(Find<WListWidget>("clubList")->GetItemCount(), 1);
    EXPECT_EQ(Text(In(Find<WListWidget>("clubList")->GetItem(0), "clubNameLabel")), u"Fastlane");
    Find<EditWidget>("clubSearchEdit")->SetText(u"Slow");
    EXPECT_TRUE(Send(community, "searchClub"));
    EXPECT_EQ(Find<WListWidget>("clubList")->GetItemCount(), 0);
    EXPECT_TRUE(Send(community, "searchClubReset"));
    ASSERT_EQ(Find<WListWidget>("clubList")->GetItemCount(), 1);
    EXPECT_EQ(Text(In(Find<WListWidget>("clubList")->GetItem(0), "clubNameLabel")), u"Fastlane");
}

// The injected clock is a lambda without captures, so the time it returns has to live outside the
// test's body.
std::time_t gNow = 0;

TEST_F(CommunityTest, AMailCountsItsDaysDownFromThirtyByTheInjectedClock)
{
    ASSERT_NE(OpenCommunity(), nullptr);
    // Noon on 1 March. The first mail is four hours old, no whole day, so 30 remain. The second
    // left on 29 January at 11:00, which is 31 whole days and an hour ago, so 30 - 31 = -1: the
    // count is not held at 0.
    gNow = ParseTimestamp("20260301120000");
    CommunityWindow::SetClock([] { return gNow; });
    session->Community().OnMail(Mail(7, "20260301080000", u"Bo"));
    session->Community().OnMail(Mail(8, "20260129110000", u"Cy"));
    session->Community().OnMail(Mail(9, "2026", u"Dee"));
    community->FillMailList();
    // The real clock is put back right after the rows are filled and before the first assertion,
    // so a failure below cannot leave the fixed time to later tests.
    CommunityWindow::SetClock(nullptr);
    auto* mails = Find<WListWidget>("mailList");
    ASSERT_EQ(mails->GetItemCount(), 3);
    EXPECT_EQ(Text(In(mails->GetItem(0), "remainDateLabel")), u"30 days");
    EXPECT_EQ(Text(In(mails->GetItem(1), "remainDateLabel")), u"-1 days");
    EXPECT_EQ(Text(In(mails->GetItem(2), "remainDateLabel")), u"") << "a time that does not parse";
    EXPECT_EQ(Text(In(mails->GetItem(0), "fromLabel")), u"Bo");
    EXPECT_EQ(Text(In(mails->GetItem(0), "idLabel")), u"7");
    EXPECT_TRUE(In(mails->GetItem(0), "newLabel")->IsVisible());
    // Reading marks it read; a row the mailbox does not have is ignored with one line.
    EXPECT_TRUE(Send(community, "mailList ( index 0, type click )"));
    EXPECT_TRUE(Find<Widget>("mailReadWin")->IsVisible());
    EXPECT_EQ(Text(Find<Widget>("mailFromLabel")), u"Bo");
    EXPECT_EQ(session->Community().GetMail()[0].read, 1);
    // Three mails have the indices 0 to 2, so 3 is the first one past the end.
    EXPECT_TRUE(Send(community, "mailList ( index 3, type click )"));
    EXPECT_TRUE(log.Contains("no such mail; index=3")) << log.All();
    // Deleting the checked ones.
    EXPECT_TRUE(Send(community, "view mail list"));
    // The mark sits on the row's own widget, so the list must not be rebuilt between checking and
    // deleting. Of the ids 7, 8 and 9 the middle one goes, which leaves 9 at index 1.
    dynamic_cast<CheckWidget*>(In(mails->GetItem(1), "mailCheck"))->isChecked = true;
    EXPECT_TRUE(Send(community, "deleteCheckedMails"));
    ASSERT_EQ(session->Community().GetMail().size(), 2u);
    EXPECT_EQ(session->Community().GetMail()[1].mailId, 9u);
}

TEST_F(CommunityTest, RemovingAMuteIsAtOnceAFriendOrMemberIsConfirmed)
{
    ASSERT_NE(OpenCommunity(), nullptr);
    SetList(0, {Member(u"Bo", 2, 1)});
    Select(u"Bo");
    EXPECT_TRUE(Send(community, "user remove"));
    EXPECT_TRUE(ModalOpen("newConfirmWin"));
    EXPECT_EQ(Text(Find<Widget>("confirmLabel")), u"Remove Bo from your friends?");
    // Asking alone removes nothing: the friend is still in the session until the confirmation
    // arrives.
    EXPECT_EQ(session->GetCommunityList(0)->size(), 1u);
    // The confirmation comes back through the scene.
    EXPECT_TRUE(Act(garage, "removeUser"));
    EXPECT_EQ(session->GetCommunityList(0)->size(), 0u);
    EXPECT_EQ(List()->GetRowCount(), 0);

    EXPECT_TRUE(Send(community, "setCommunityTab mutes"));
    SetList(1, {Member(u"Cy", 3, 0)});
    Select(u"Cy");
    EXPECT_TRUE(Send(community, "user remove"));
    EXPECT_FALSE(ModalOpen("newConfirmWin"));
    // Gone without any question, as the action itself removed the mute.
    EXPECT_EQ(session->GetCommunityList(1)->size(), 0u);

    // The owner on his own name; a member without the grade on another's.
    const std::vector<CommunityMember> members = {Member(u"Ann", 1, 1, 6), Member(u"Dee", 4, 1, 3)};
    ChannelFeed(*session).CommunityList(2, 2, members.data());
    session->Community().SetClub(u"Racers", 6);
    EXPECT_TRUE(Send(community, "setCommunityTab club"));
    // Row 0 is the player's own, and with the grade of the owner leaving is refused before any
    // question is asked.
    ASSERT_TRUE(Members()->Select(0));
    EXPECT_TRUE(Send(community, "user remove"));
    EXPECT_EQ(Message(), u"The owner cannot leave the club.");
    // The member list still says grade 6 for the player; the grade set here decides. With 3 he may
    // not remove another member, but he may leave himself, and so the last step is confirmed
    // instead of refused.
    session->Community().SetClub(u"Racers", 3);
    EXPECT_TRUE(Send(community, "setCommunityTab club"));
    ASSERT_TRUE(Members()->Select(1));
    EXPECT_TRUE(Send(community, "user remove"));
    EXPECT_EQ(Message(), u"You may not do that.");
    ASSERT_TRUE(Members()->Select(0));
    EXPECT_TRUE(Send(community, "user remove"));
    EXPECT_TRUE(ModalOpen("newConfirmWin"));
    EXPECT_EQ(Text(Find<Widget>("confirmLabel")), u"Leave the club?");
}

TEST_F(CommunityTest, SendMailAsksForWhatIsMissingInOrderAndAMailToOneselfArrives)
{
    ASSERT_NE(OpenCommunity(), nullptr);
    EXPECT_TRUE(Send(community, "view mail write"));
    EXPECT_TRUE(Find<Widget>("mailWriteWin")->IsVisible());
    // The three fields are checked in turn, recipient, subject, text, and one more is filled
    // before each attempt, so each message shows which check stopped the mail. The view stays open
    // with what was typed until the mail is gone.
    EXPECT_TRUE(Send(community, "sendMail"));
    EXPECT_EQ(Message(), u"Enter the name of your driver.");
    Find<EditWidget>("mailToEdit")->SetText(u"Ann");
    EXPECT_TRUE(Send(community, "sendMail"));
    EXPECT_EQ(Message(), u"Enter a subject.");
    Find<EditWidget>("mailSubjectEdit")->SetText(u"Note");
    EXPECT_TRUE(Send(community, "sendMail"));
    EXPECT_EQ(Message(), u"Enter a message.");
    Find<EditWidget>("mailContentEdit")->SetText(u"Buy tyres");
    EXPECT_TRUE(Send(community, "sendMail"));
    EXPECT_EQ(Message(), u"The mail is sent.");
    EXPECT_TRUE(Find<Widget>("mailListWin")->IsVisible());
    // The player is both sender and recipient, so offline the mail is delivered at once and the
    // list shown after sending already has it.
    ASSERT_EQ(Find<WListWidget>("mailList")->GetItemCount(), 1);
    EXPECT_EQ(Text(In(Find<WListWidget>("mailList")->GetItem(0), "subjectLabel")), u"Note");
}

TEST_F(CommunityTest, PlayerInfoOpensTheProfile)
{
    ASSERT_NE(OpenCommunity(), nullptr);
    SetList(0, {Member(u"Bo", 2, 1)});
    Select(u"Bo");
    EXPECT_TRUE(Send(community, "user playerInfo"));
    EXPECT_TRUE(ModalOpen("userProfileWin"));
    // Offline the session answers with the player's own profile.
    EXPECT_EQ(Text(Find<Widget>("nickname")), u"Ann");
    // The offline profile has no races, and a rate without games is 0 and not 100.
    EXPECT_EQ(Text(Find<Widget>("mannerRate")), u"0.0%");
    // A word no item should send.
    EXPECT_TRUE(Send(community, "user dance"));
    EXPECT_TRUE(log.Has("unknown community action dance"));
    EXPECT_TRUE(Send(community, "setCommunityTab nowhere"));
    EXPECT_TRUE(log.Has("unknown community tab nowhere"));
}

TEST_F(CommunityTest, AClubNeedsAValidNameAndADescription)
{
    ASSERT_NE(OpenCommunity(), nullptr);
    EXPECT_TRUE(Send(community, "setCommunityTab club"));
    EXPECT_TRUE(Send(community, "view club create"));
    EXPECT_TRUE(Find<Widget>("clubCreateWin")->IsVisible());
    auto* name = Find<EditWidget>("clubNameEdit");
    auto* desc = Find<EditWidget>("clubDescEdit");
    // Three characters long but blank: the length is taken after the spaces at the ends are cut
    // off.
    name->SetText(u"   ");
    EXPECT_TRUE(Send(community, "createClub"));
    EXPECT_EQ(Message(), u"The club name is too short.");
    // Name and description are both trimmed. The name passes now, so the blank description is what
    // stops the club, and none may exist after the two refusals.
    name->SetText(u"  NightRacers ");
    desc->SetText(u"  ");
    EXPECT_TRUE(Send(community, "createClub"));
    EXPECT_EQ(Message(), u"Enter a description of the club.");
    EXPECT_FALSE(session->HasClub());
    desc->SetText(u"We race at night");
    EXPECT_TRUE(Send(community, "createClub"));
    EXPECT_TRUE(session->HasClub()) << log.All();
    // Stored without the spaces that were typed round it.
    EXPECT_EQ(std::u16string(session->GetClubName()), u"NightRacers");
}

TEST_F(CommunityTest, PromotionAndDemotionFollowTheGrades)
{
    ASSERT_NE(OpenCommunity(), nullptr);
    const std::vector<CommunityMember> members = {Member(u"Ann", 1, 1, 4), Member(u"Bo", 2, 1, 2),
                                                  Member(u"Cy", 3, 1, 5), Member(u"Dee", 4, 1, 3)};
    ChannelFeed(*session).CommunityList(2, 4, members.data());
    // The player's own grade, 4, is what the limits are measured against. The rows are Ann 4, Bo
    // 2, Cy 5 and Dee 3.
    session->Community().SetClub(u"Racers", 4);
    EXPECT_TRUE(Send(community, "setCommunityTab club"));
    auto grade = [&](const char16_t* name) {
        for (const auto& entry : *session->GetCommunityList(2)) {
            if (PlayerName(name).Matches(entry.second))
                return static_cast<int>(entry.second.grade);
        }
        // A name that is not in the list gives -1, which matches no expected grade.
        return -1;
    };
    const struct {
        int row;
        const char* word;
        const char16_t* name;
        int after;
    } cases[] = {
        {1, "user demote", u"Bo", 2},    // bronze is the lowest
        {1, "user promote", u"Bo", 3},
        {2, "user promote", u"Cy", 5},   // an ace above a gold player: not his to change
        {0, "user demote", u"Ann", 4},   // not oneself
        {3, "user demote", u"Dee", 2},
    };
    // The cases run on one list and build on each other: Bo is refused a demotion at 2 and then
    // rises from there to 3.
    for (const auto& c : cases) {
        // Rebuilt for each case, so the row numbers belong to the grades the last case left. The
        // name is checked before the action is sent, since a changed order would aim it at another
        // member.
        community->FillClubMembers();
        ASSERT_TRUE(Members()->Select(c.row)) << c.word;
        ASSERT_EQ(Text(In(Members()->GetItem(c.row), "memberNameLabel")), c.name);
        EXPECT_TRUE(Send(community, c.word));
        EXPECT_EQ(grade(c.name), c.after) << c.word << " row " << c.row;
    }
}

TEST_F(CommunityTest, AddingChecksTheNameTheLimitAndTheList)
{
    ASSERT_NE(OpenCommunity(), nullptr);
    SetList(0, {Member(u"Bo", 2, 1)});
    EXPECT_TRUE(Send(community, "addUser"));
    EXPECT_TRUE(ModalOpen("newInputTextWin"));
    // The text is handed over as the input window would return it, with the key that says what it
    // was asked for. The first name is refused with some message, the second because it is already
    // listed.
    community->OnInputResult("communityAddUser", u"B0!");
    EXPECT_FALSE(Message().empty());
    community->OnInputResult("communityAddUser", u"Bo");
    EXPECT_EQ(Message(), u"That player is already on the list.");
    community->OnInputResult("communityAddUser", u"Cy");
    // The new friend must be in the session and in the visible rows, so the window has refreshed
    // itself: nothing here asks it to.
    EXPECT_EQ(session->GetCommunityList(0)->size(), 2u);
    EXPECT_EQ(List()->GetRowCount(), 2);
}

// --- Against the protocol test server ------------------------------------------------------------

class ServerScreensTest : public CommunityTest {
protected:
    // Runs after the members are made, so the server object exists before the client's network
    // starts. The session receives the network's events from here on.
    ServerScreensTest()
    {
        StartNetwork();
        SetNetEvents(session);
    }
    ~ServerScreensTest() override
    {
        // The network goes first, while the session is still set to receive whatever the shutdown
        // reports, and then the session is unhooked. The server member and the base fixture are
        // destroyed after this body, so neither disappears under a live connection.
        DestroyNetwork();
        SetNetEvents(nullptr);
    }
    // Alice logged in (friends Carol, a mute, the club Drifters she owns, a mail waiting), in the
    // garage.
    bool LogIn()
    {
        // Logged in means two things here: the player's name has arrived and the login connection
        // has been let go. The garage is shown after that, so it starts with the player's data.
        // Any step that fails or times out gives false, and the caller prints both logs.
        if (!server.IsRunning() || !ConnectLoginServer(server.LoginAddress(), "alice", "wonderland"))
            return false;
        if (!PumpUntil([&] { return std::u16string(session->GetPlayerName()) == u"Alice" && !GetLoginConnection(); }))
            return false;
        garage = Show();
        return garage != nullptr;
    }
    bool PumpUntil(const std::function<bool()>& done, int ms = 5000)
    {
        // The network is told a time of its own that moves on by 10 in each pass, so what it sees
        // does not depend on the speed of the machine. The counter is a member and carries on from
        // one wait to the next, so time does not run backwards. The limit in milliseconds is for
        // the whole wait.
        return PumpUntilDone(done, [&] { UpdateNetwork(now += 10); }, ms, std::chrono::microseconds(300));
    }
    // The information box's row once it reads text.
    bool MessageShown(const char16_t* text)
    {
        auto* list = Find<ListWidget>("informMessageList");
        const bool shown = PumpUntil([&] { return list->GetRowCount() == 1 && list->GetCellText(0, 0) == std::u16string(text); });
        // Cleared after a timeout too, so a wrong or late text is not left to spoil the next wait.
        list->Clear();
        return shown;
    }

    TestServer server;
    std::uint32_t now = 1000;
};

TEST_F(ServerScreensTest, AHireTheServerRefusesAsOverflowShowsItsText)
{
    ASSERT_TRUE(LogIn()) << log.All() << server.All();
    ASSERT_TRUE(Act(garage, "modeless newAgencyShopWin"));
    ASSERT_TRUE(Open("newAgencyShopWin"));
    auto* agency = Find<NewAgencyShopWindow>("newAgencyShopWin");
    ASSERT_NE(agency, nullptr);
    // Online the offers are not there when the window opens, so the test waits for the first row
    // before it chooses one.
    ASSERT_TRUE(PumpUntil([&] { return !ChildrenNamed(agency->GetList(), "contentButton").empty(); }))
        << log.All() << server.All();
    // The server is told its answer before the request goes out. 3 is the result with a text of
    // its own, as in the offline test of the results.
    ASSERT_TRUE(server.Command("garage result=3"));
    EXPECT_TRUE(Send(agency, "selectStaff 0 2"));
    EXPECT_TRUE(Send(agency, "hireStaff"));
    EXPECT_TRUE(Send(agency, "doHireStaff"));
    EXPECT_TRUE(MessageShown(u"You cannot hire any more staff.")) << log.All() << server.All();
    // The scene waits while a hire is under way, and a refusal has to end that wait as a success
    // does, or the garage would stay blocked.
    EXPECT_EQ(garage->GetWaitTimer(), NewGarageScene::kNotWaiting);
}

TEST_F(ServerScreensTest, ClubPagesOfSevenWithTheirCountAndBothMovesAsk)
{
    // Given before the login, so the clubs exist by the time the first page is asked for.
    ASSERT_TRUE(server.Command("clubs count=14"));
    ASSERT_TRUE(LogIn()) << log.All() << server.All();
    CommunityWindow* window = nullptr;
    ASSERT_TRUE(Act(garage, "modeless newCommunityWin"));
    ASSERT_TRUE(Open("newCommunityWin"));
    window = Find<CommunityWindow>("newCommunityWin");
    ASSERT_NE(window, nullptr);
    community = window;
    // The player owns a club, so the club tab would show its members; the list of clubs is asked
    // for by name.
    EXPECT_TRUE(Send(window, "view club list"));
    auto* page = Find<LabelWidget>("pageOfClubList");
    ASSERT_TRUE(PumpUntil([&] { return page->GetText() == u"1/3"; })) << log.All() << server.All();
    // Seven to a page: 7 + 7 + 1 makes the three pages, so the last has a single row.
    EXPECT_EQ(Find<WListWidget>("clubList")->GetItemCount(), 7);
    EXPECT_TRUE(Send(window, "showNextClub"));
    // Each move waits for its page before the next is sent, because the moves start from the page
    // last received.
    ASSERT_TRUE(PumpUntil([&] { return page->GetText() == u"2/3"; })) << server.All();
    EXPECT_TRUE(Send(window, "showNextClub"));
    ASSERT_TRUE(PumpUntil([&] { return page->GetText() == u"3/3"; })) << server.All();
    EXPECT_EQ(Find<WListWidget>("clubList")->GetItemCount(), 1);
    EXPECT_TRUE(Send(window, "showPrevClub"));
    ASSERT_TRUE(PumpUntil([&] { return page->GetText() == u"2/3"; })) << server.All();
    // The packets count pages from 0, so page=1 is the one written "2/3". It was asked for twice,
    // on the way forward and on the way back, and page=2 once: a page seen before is fetched again
    // and not kept.
    EXPECT_EQ(server.Reports("packet port=channel type=1024 page=1").size(), 2u) << server.All();
    EXPECT_EQ(server.Reports("packet port=channel type=1024 page=2").size(), 1u);
}

TEST_F(ServerScreensTest, MailToAKnownPlayerIsSentToAnUnknownOneRefused)
{
    ASSERT_TRUE(LogIn()) << log.All() << server.All();
    ASSERT_TRUE(Act(garage, "modeless newCommunityWin"));
    ASSERT_TRUE(Open("newCommunityWin"));
    community = Find<CommunityWindow>("newCommunityWin");
    ASSERT_NE(community, nullptr);
    const struct {
        const char16_t* to;
        const char16_t* message;
        bool listShown;
    } cases[] = {{u"Carol", u"The mail is sent.", true}, {u"Nobody", u"There is no such player.", false}};
    for (const auto& c : cases) {
        EXPECT_TRUE(Send(community, "view mail write"));
        Find<EditWidget>("mailToEdit")->SetText(c.to);
        Find<EditWidget>("mailSubjectEdit")->SetText(u"Race");
        Find<EditWidget>("mailContentEdit")->SetText(u"Tonight?");
        EXPECT_TRUE(Send(community, "sendMail"));
        // The answer comes from the server, so the view may be judged only after the message:
        // sending leads back to the list, a refusal leaves the written mail open.
        EXPECT_TRUE(MessageShown(c.message)) << log.All() << server.All();
        EXPECT_EQ(Find<Widget>("mailListWin")->IsVisible(), c.listShown);
    }
}

TEST_F(ServerScreensTest, PlayerInfoOpensTheProfileWithTheServersRecord)
{
    ASSERT_TRUE(LogIn()) << log.All() << server.All();
    ASSERT_TRUE(Act(garage, "modeless newCommunityWin"));
    ASSERT_TRUE(Open("newCommunityWin"));
    community = Find<CommunityWindow>("newCommunityWin");
    ASSERT_NE(community, nullptr);
    // The friends arrive some time after the window opens, and selecting before that would find no
    // row.
    ASSERT_TRUE(PumpUntil([&] { return List()->FindRow(u"Carol", 0) >= 0; })) << log.All() << server.All();
    Select(u"Carol");
    EXPECT_TRUE(Send(community, "user playerInfo"));
    // The condition draws a frame in each pass, and the window opens when the server's profile
    // arrives. The name is the friend's here, whereas the offline session answers with the
    // player's own.
    ASSERT_TRUE(PumpUntil([&] { return ModalOpen("userProfileWin"); })) << log.All() << server.All();
    EXPECT_EQ(Text(Find<Widget>("nickname")), u"Carol");
}

}  // namespace
