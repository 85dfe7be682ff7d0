#pragma once
// The tuning shop's two flat previews of interior parts the 3-D preview cannot show well:
// RoomMirrorWidget ("roomMirrorPreview") draws a room mirror part, its mask then its decoration
// (node files of "part.roomMirror.roomMirror<id>": "decoration", "mask"), both fitted to the
// widget by the decoration's mesh bounds and centred; DashboardWidget ("dashboardPreview") draws
// the dials of "dashboard.dashboard<id>" with the race's dashboard, over the widget's rectangle,
// needles at rest and the data's own ranges. Missing data is logged and the widget keeps what it
// showed. Main thread only.

#include "game/Dashboard.h"
#include "ui/Widget.h"

class DataNode;
class Node;

class RoomMirrorWidget : public Widget {
public:
    RoomMirrorWidget() = default;
    ~RoomMirrorWidget() override;

    bool OnStateChanged(int) override { return false; }
    void DrawContent() override;

    void ShowRoomMirror(int id);
    Node* GetDecoration() const { return decoration; }
    Node* GetMask() const { return mask; }

private:
    void Fit();

    Node* decoration = nullptr;  // one reference; may be null
    Node* mask = nullptr;        // one reference; may be null
};

class DashboardWidget : public Widget {
public:
    DashboardWidget() = default;
    ~DashboardWidget() override;

    bool OnStateChanged(int) override { return false; }
    void DrawContent() override;

    void ShowDashboard(int id);
    // The dashboard data shown; null before the first one.
    const DataNode* GetDashboard() const { return dashboardData; }
    // The dials as drawn (built once a dashboard was shown).
    const Dashboard& GetDials() const { return dials; }

private:
    const DataNode* dashboardData = nullptr;  // the data root's
    Dashboard dials;
};
