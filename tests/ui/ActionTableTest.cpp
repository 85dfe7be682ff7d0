// The action table: a word reaches its own handler with the sender and the action, several words
// share a handler, a handler that declines lets the action travel on, and what the table does not
// know (or a missing action) is refused without calling anything.

#include "core/DataNode.h"
#include "ui/ActionTable.h"
#include "ui/LabelWidget.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

std::unique_ptr<DataNode> Parse(const char* text)
{
    auto root = std::make_unique<DataNode>("actions");
    root->ParseText(text);
    return root;
}

class Panel {
public:
    bool Buy(Widget* source, DataNode* action)
    {
        calls.push_back("Buy:" + std::string(action ? action->Name() : "-"));
        lastSource = source;
        return true;
    }
    bool Show(Widget*, DataNode* action)
    {
        calls.push_back("Show:" + std::string(action->Name()) + ":" + ActionWord(action, 0));
        return true;
    }
    bool Busy(Widget*, DataNode*)
    {
        calls.push_back("Busy");
        return false;
    }

    std::vector<std::string> calls;
    Widget* lastSource = nullptr;
};

const ActionTable<Panel>& Table()
{
    static const ActionTable<Panel> table = {
        {"buySlots", &Panel::Buy},
        {"show", &Panel::Show},
        {"hide", &Panel::Show},
        {"wait", &Panel::Busy},
    };
    return table;
}

TEST(ActionTableTest, EachWordReachesItsHandlerAndOnlyThatOne)
{
    struct Case {
        const char* text;      // the action as the UI data writes it
        bool taken;
        const char* call;      // the one call made; null for none
    } const cases[] = {
        {"buySlots", true, "Buy:buySlots"},
        {"show newGarageWin", true, "Show:show:newGarageWin"},
        {"hide ( mainMenu )", true, "Show:hide:mainMenu"},
        {"wait", false, "Busy"},              // declined: travels on
        {"buyslots", false, nullptr},         // the words are case-sensitive
        {"buySlotsNow", false, nullptr},      // a longer word is another word
        {"sellCar", false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto root = Parse(c.text);
        Panel panel;
        LabelWidget sender;
        EXPECT_EQ(Table().Run(panel, &sender, root->FirstChild()), c.taken);
        if (c.call) {
            ASSERT_EQ(panel.calls.size(), 1u);
            EXPECT_EQ(panel.calls[0], c.call);
        } else {
            EXPECT_TRUE(panel.calls.empty());
        }
    }
}

TEST(ActionTableTest, TheSenderIsHandedOn)
{
    auto root = Parse("buySlots");
    Panel panel;
    LabelWidget sender;
    ASSERT_TRUE(Table().Run(panel, &sender, root->FirstChild()));
    EXPECT_EQ(panel.lastSource, &sender);
}

TEST(ActionTableTest, AnotherWordThanTheActionsNameChoosesTheHandler)
{
    // A control answers by its widget id whatever its action says.
    auto root = Parse("click");
    Panel panel;
    EXPECT_TRUE(Table().RunAs("buySlots", panel, nullptr, root->FirstChild()));
    ASSERT_EQ(panel.calls.size(), 1u);
    EXPECT_EQ(panel.calls[0], "Buy:click");
    EXPECT_FALSE(Table().RunAs("click", panel, nullptr, root->FirstChild()));
    EXPECT_EQ(panel.calls.size(), 1u);
}

TEST(ActionTableTest, NothingToLookUpCallsNothing)
{
    Panel panel;
    EXPECT_FALSE(Table().Run(panel, nullptr, nullptr));
    EXPECT_FALSE(Table().RunAs(nullptr, panel, nullptr, nullptr));
    EXPECT_EQ(Table().Find(nullptr), nullptr);
    EXPECT_EQ(Table().Find(""), nullptr);
    EXPECT_TRUE(panel.calls.empty());
}

TEST(ActionTableTest, FindGivesTheHandlerToCallDirectly)
{
    // A scene that passes a handler's own answer on (true or false) calls it itself.
    EXPECT_EQ(Table().Find("hide"), &Panel::Show);
    EXPECT_EQ(Table().Find("wait"), &Panel::Busy);
}

TEST(ActionTableTest, TheWordsOfAnActionNestEachUnderTheOneBefore)
{
    auto root = Parse("popup playerPopup garage");
    const DataNode* action = root->FirstChild();
    EXPECT_STREQ(ActionWord(action, 0), "playerPopup");
    EXPECT_STREQ(ActionWord(action, 1), "garage");
    EXPECT_STREQ(ActionWord(action, 2), "");
    EXPECT_STREQ(ActionWord(nullptr, 0), "");
    auto bare = Parse("wait");
    EXPECT_STREQ(ActionWord(bare->FirstChild(), 0), "");
}

}  // namespace
