#pragma once
// CustomMusicWindow ("customMusicWindow"): the player ticks which files of the folder "music"
// make the race playlist (game/CustomMusic.h). Opening lists the folder's Ogg Vorbis and MP3
// files (extension in any case) in the list "musicList", each item from its template with the
// check box "musicChk" (ticked when the playlist holds exactly that name) and the label
// "musicNameLabel". Actions: "updateMusic" makes the ticked files the playlist, in list order,
// and saves "music/music.g"; "selectionAll" and "selectionCancel" tick and clear every item.
// Closing empties the list. Main thread only.

#include "ui/WindowWidget.h"

#include <string>
#include <vector>

class WListWidget;

class CustomMusicWindow : public WindowWidget {
public:
    CustomMusicWindow() = default;

    void Eval(DataNode* node) override;
    bool HandleAction(Widget* source, DataNode* action) override;
    void Show() override;
    void Hide() override;

    // The file names listed, in list order.
    const std::vector<std::string>& GetListedNames() const { return names; }
    // Whether item n is ticked; false outside the list.
    bool IsTicked(int n) const;
    void SetTicked(int n, bool ticked);

private:
    WListWidget* musicList = nullptr;  // child, not owned
    std::vector<std::string> names;    // UTF-8 file names of the items
};
