/*
 * Lists the music folder's offered files with check boxes and turns the ticks into the race
 * playlist. Show fills the list and names in one pass, so item i stands for names[i], and Hide
 * empties both. Ticks live only in the check boxes until "updateMusic" rebuilds the playlist from
 * them and saves it. Eval has to find musicList before Show or Hide runs, as both use it directly.
 */
#include "screens/CustomMusicWindow.h"

#include "core/DataNode.h"
#include "core/FileSystem.h"
#include "core/Log.h"
#include "core/Text.h"
#include "game/CustomMusic.h"
#include "ui/CheckWidget.h"
#include "ui/LabelWidget.h"
#include "ui/WListWidget.h"

#include <algorithm>
#include <cstring>

namespace {

// Whether the name ends in ".ogg" or ".mp3", letters in any case.
bool IsOfferedMusic(const std::string& name)
{
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos)
        return false;
    // Only the last dot counts: "a.b.MP3" gives "mp3" and passes, while "song." gives an empty
    // extension and is refused.
    std::string extension = name.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
    return extension == "ogg" || extension == "mp3";
}

CheckWidget* ItemCheck(Widget* item) { return item ? dynamic_cast<CheckWidget*>(item->FindWidget("musicChk")) : nullptr; }

}  // namespace

void CustomMusicWindow::Eval(DataNode* node)
{
    WindowWidget::Eval(node);
    RequireChild("musicList", musicList);
}

void CustomMusicWindow::Show()
{
    WindowWidget::Show();
    std::vector<std::string> files;
    ListFiles(kMusicFolder, "*", files);
    musicList->DeleteChildren();
    names.clear();
    const std::vector<std::string>& playlist = GetPlaylist();
    for (const std::string& file : files) {
        if (!IsOfferedMusic(file) || !IsPlainMusicName(file.c_str()))
            continue;
        Widget* item = musicList->AddItem();
        if (!item)
            break;
        // A skipped file gets neither item nor name, which keeps the indices of both in step.
        names.push_back(file);
        if (auto* label = dynamic_cast<LabelWidget*>(item->FindWidget("musicNameLabel")))
            label->SetText(Utf8ToUtf16(file));
        if (CheckWidget* check = ItemCheck(item))
            check->isChecked = std::find(playlist.begin(), playlist.end(), file) != playlist.end();
    }
}

void CustomMusicWindow::Hide()
{
    WindowWidget::Hide();
    musicList->DeleteChildren();
    names.clear();
}

bool CustomMusicWindow::IsTicked(int n) const
{
    const CheckWidget* check = ItemCheck(musicList ? musicList->GetItem(n) : nullptr);
    return check && check->isChecked;
}

void CustomMusicWindow::SetTicked(int n, bool ticked)
{
    if (CheckWidget* check = ItemCheck(musicList ? musicList->GetItem(n) : nullptr))
        check->isChecked = ticked;
}

bool CustomMusicWindow::HandleAction(Widget*, DataNode* action)
{
    if (!action || !musicList)
        return false;
    const char* name = action->Name();
    if (std::strcmp(name, "updateMusic") == 0) {
        // Starting from empty also drops playlist entries whose files the list does not show.
        ClearPlaylist();
        for (int i = 0; i < musicList->GetItemCount() && i < static_cast<int>(names.size()); ++i) {
            if (IsTicked(i))
                AddTrack(names[i].c_str());
        }
        // A failed save is only logged: the playlist in memory keeps the new tracks and the action
        // still counts as handled.
        if (!SavePlaylist(kMusicFolder, kPlaylistFile))
            LogError("CustomMusicWindow: playlist not saved; file=%s/%s", kMusicFolder, kPlaylistFile);
        return true;
    }
    // One flag serves both actions: "selectionCancel" leaves it false, which clears the items.
    const bool all = std::strcmp(name, "selectionAll") == 0;
    if (all || std::strcmp(name, "selectionCancel") == 0) {
        for (int i = 0; i < musicList->GetItemCount(); ++i)
            SetTicked(i, all);
        return true;
    }
    return false;
}
