#pragma once
// What the scene, scene manager and application tests share: a log recorder, a widget that
// records what reaches it, and the widget factory map made for one test.

#include "core/DataNode.h"
#include "core/Log.h"
#include "tests/support/LogCapture.h"
#include "ui/ClassFactory.h"
#include "ui/KeyMessage.h"
#include "ui/WindowWidget.h"

#include <memory>
#include <string>
#include <vector>

namespace scene_test {

using ::LogCapture;

// A window that records the keys, actions and updates it receives.
class RecordingWindow : public WindowWidget {
public:
    bool HandleKey(const KeyMessage& message) override
    {
        keys.push_back(static_cast<int>(message.wParam));
        return takesKeys;
    }
    bool HandleAction(Widget*, DataNode* action) override
    {
        actions.push_back(action ? action->NameString() : std::string());
        if (onAction)
            onAction(action);
        return true;
    }
    void Update(std::uint32_t elapsedMs) override { updates.push_back(elapsedMs); }

    std::vector<int> keys;
    std::vector<std::string> actions;
    std::vector<std::uint32_t> updates;
    bool takesKeys = true;
    void (*onAction)(DataNode*) = nullptr;
};

// A widget factory map installed for the test's lifetime, with "window" and "recordingWindow".
class FactoryMapScope {
public:
    FactoryMapScope()
    {
        RegisterClass<WindowWidget>(map, "window");
        RegisterClass<RecordingWindow>(map, "recordingWindow");
        SetWidgetFactoryMap(&map);
    }
    ~FactoryMapScope() { SetWidgetFactoryMap(nullptr); }
    WidgetFactoryMap map;
};

// A detached tree parsed from .g text.
inline std::unique_ptr<DataNode> Parse(const char* text)
{
    auto root = std::make_unique<DataNode>("test");
    root->ParseText(text);
    return root;
}

}  // namespace scene_test
