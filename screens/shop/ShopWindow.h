#pragma once
// ShopWindow: a garage window that sells from the shop's item list (the car dealer, the tuning
// shop, the staff agency) with the scene's shared preview in a place of its own. It holds what
// every shop does alike: the preview adopted once, moved in when the shop shows and stopped when
// it hides; the item list asked for once with the wait shown until it comes; the way back to the
// scene (GarageHost).
//
//     shop->SetPreview(preview);                        // once, by the scene
//     // in the shop's Show:
//     if (PreviewWidget* shown = TakePreview()) shown->SetCarShopStage();
//     RequestShopItems();
//     // the scene, when the list the shop asked for came:
//     shop->OnShopItems();                              // the wait ends, FillShopItems runs
//
// Main thread only.

#include "ui/WindowWidget.h"

#include <string>

class AnchorGrid;
class GarageHost;
class PreviewWidget;

class ShopWindow : public WindowWidget {
public:
    // How long the wait for the item list is shown at the most, ms.
    static constexpr int kWaitMs = 5000;

    // Stops the preview's updating with the window.
    void Hide() override;

    // The scene the window reports to (found at Eval; a tool or a test may give its own).
    void SetHost(GarageHost* garageHost) { host = garageHost; }
    // Once, when the scene loads; a second call is refused ("SetPreview is called twice.").
    void SetPreview(PreviewWidget* widget);
    PreviewWidget* GetPreview() const { return preview; }
    // The item list this window asked for arrived: the wait ends and the shop fills its lists.
    void OnShopItems();

protected:
    ShopWindow() = default;

    // Unloads the garage's car and moves the shared preview into this window's place (read by
    // ReadPreviewBounds at Eval); the preview to put the shop's stage on, or null.
    PreviewWidget* TakePreview();
    // Asks the session for the item list when it has none yet, the wait shown first (offline
    // the answer comes within the request); true when it asked.
    bool RequestShopItems();
    // The shop's lists from the item list that came (nothing by default).
    virtual void FillShopItems() {}
    // Puts the keys' anchor on the grid's first entry (a list the keys start on); nothing
    // without a grid or a window manager.
    static void FocusFirstEntry(AnchorGrid* grid);

    float previewRect[4] = {};
    GarageHost* host = nullptr;           // the scene at Eval; may be null
    PreviewWidget* preview = nullptr;     // the scene's; not owned
};

// A strict decimal item number of at most nine digits (no sign, no blanks); false for anything else.
bool ParseItemNumber(const std::string& text, int& value);
