#pragma once
// ActionTable: a scene's or window's actions by name, each answered by one of its member
// functions. The names are the UI definitions' own action words ("buySlots", "leaveRoom"); the
// class keeps one table, built once, and its OnAction or HandleAction looks the word up and calls
// the handler, or hands the action on when the table does not know it:
//
//     bool NewGarageWindow::HandleAction(Widget* source, DataNode* action)
//     {
//         static const ActionTable<NewGarageWindow> kActions = {
//             {"sellCar", &NewGarageWindow::DoSellCar},
//             {"buySlots", &NewGarageWindow::DoBuySlots},
//         };
//         return kActions.Run(*this, source, action);
//     }
//
// A handler answers whether it took the action (Handler), so one that cannot act now lets the
// action travel on as an unknown one would. Several names may share a handler; a name appears
// once (a second entry of a name is never reached). The same table serves lookups by another
// word, such as the sending widget's id (RunAs); Find gives the handler to call directly.

#include "core/DataNode.h"

#include <cstring>
#include <initializer_list>
#include <vector>

class Widget;

template <class Owner>
class ActionTable {
public:
    // True when the handler took the action.
    using Handler = bool (Owner::*)(Widget* source, DataNode* action);
    struct Entry {
        const char* name;
        Handler handler;
    };

    ActionTable(std::initializer_list<Entry> entries) : entries(entries) {}

    // The handler of that word, or null (also for a null word).
    Handler Find(const char* word) const
    {
        if (!word)
            return nullptr;
        for (const Entry& entry : entries) {
            if (std::strcmp(entry.name, word) == 0)
                return entry.handler;
        }
        return nullptr;
    }

    // Calls the handler of the action's name; false for a null action, an unknown name or a
    // handler that did not take it.
    bool Run(Owner& owner, Widget* source, DataNode* action) const
    {
        return RunAs(action ? action->Name() : nullptr, owner, source, action);
    }

    // Calls the handler of word (not necessarily the action's name) with the action.
    bool RunAs(const char* word, Owner& owner, Widget* source, DataNode* action) const
    {
        const Handler handler = Find(word);
        return handler && (owner.*handler)(source, action);
    }

private:
    std::vector<Entry> entries;
};

// The n-th word after an action's name, each word nested under the one before ("popup
// playerPopup garage": word 0 "playerPopup", word 1 "garage"); "" when there is none.
inline const char* ActionWord(const DataNode* action, int n)
{
    const DataNode* node = action ? action->FirstChild() : nullptr;
    for (int i = 0; node && i < n; ++i)
        node = node->FirstChild();
    return node ? node->Name() : "";
}
