#pragma once
// UserProfileWindow: one player's public profile ("userProfileWin" of the garage): name,
// licence, driver, cars, game counts, official finishes, prize total, the last ten results and
// three rates. The garage opens it when a profile arrives and fills it:
//
//     userProfileWindow ( id userProfileWin  label ( id nickname ) ... label ( id mannerRate ) )
//
//     profileWindow->SetProfile(profile);     // every label, from the record alone
//
// Read only: no actions of its own; each profile replaces the previous one wholly. Main thread
// only.

#include "ui/WindowWidget.h"

class LabelWidget;
struct PlayerProfile;

class UserProfileWindow : public WindowWidget {
public:
    static constexpr int kLabelCount = 22;
    // The labels' ids in the order SetProfile fills them.
    static const char* const kLabelIds[kLabelCount];

    UserProfileWindow() = default;

    // Finds the 22 labels (a missing one stops with "Could not find widget '<id>'").
    void Eval(DataNode* node) override;
    void SetProfile(const PlayerProfile& profile);

    // A rate in per cent, in single precision: 100 * part / whole, 0 when whole is 0 or below,
    // clamped to 0..100 (the counters are signed and come from the server).
    static float Rate(double part, double whole);

    LabelWidget* GetLabel(int n) const { return n >= 0 && n < kLabelCount ? labels[n] : nullptr; }

private:
    LabelWidget* labels[kLabelCount] = {};
};
