#pragma once
// ReplayOptionWindow ("replayOptionWindow"): the replay's display options as a scrolling list of
// rows built from its own definition: a template per cell ("cells.circle" a bullet, "cells.check"
// a check mark, "cells.column1" and "cells.column2" the two texts, each a widget definition whose
// "class" names its kind), their x offsets ("cells.col0".."cells.col2"), the first row's y
// ("cells.y") and the step down to the next ("cells.next"), then one "item" per row with "col1"
// and "col2" texts; an item with a "check" child is a check row. The check rows, in order, are
// the nine options' check marks (dash, miniMap, input, chat, nameTags, laps, control,
// indicators, drift); a tick goes to the listener the scene registers.
//
//     window->SetListener(scene);
//     window->SetChecked(kOption, on);   // fires nothing
//
// Main thread only.

#include "ui/ScrollWidgets.h"

class CheckWidget;

constexpr int kReplayOptionChecks = 9;

class ReplayOptionListener {
public:
    virtual ~ReplayOptionListener() = default;
    virtual void OnReplayOptionTicked(int option, bool on) = 0;
};

class ReplayOptionWindow : public ScrollWindowWidget {
public:
    ReplayOptionWindow() = default;

    // The rows from the definition; a second evaluation starts from an empty window. Rows with a
    // template missing are not built, check rows past nine get no slot (one log line each).
    void Eval(DataNode* node) override;
    bool HandleAction(Widget* source, DataNode* action) override;

    void SetListener(ReplayOptionListener* value) { listener = value; }
    // The check mark of option k (null when the definition gave none).
    CheckWidget* GetCheck(int k) const { return k >= 0 && k < kReplayOptionChecks ? checks[k] : nullptr; }
    void SetChecked(int k, bool on);
    int GetCheckCount() const;

private:
    CheckWidget* checks[kReplayOptionChecks] = {};
    ReplayOptionListener* listener = nullptr;
};
