// The options window's replay page: the player's replay files described from their headers.
#include "screens/OptionWindow.h"

#include "car/Replay.h"
#include "core/IdCatalog.h"
#include "core/Log.h"
#include "core/StringTable.h"
#include "core/Text.h"
#include "engine/SceneManager.h"
#include "game/session/GameSession.h"
#include "game/session/ReplayNames.h"
#include "ui/LabelWidget.h"
#include "ui/ListWidget.h"

#include <string>

namespace {

// The values are the column numbers of the replay list, 0 to 3, so their order has to follow the
// list's layout.
enum ReplayColumn { kColumnName, kColumnCourse, kColumnDrivers, kColumnLaps };

const float kUnreadableColor[4] = {0.55f, 0.55f, 0.55f, 1.0f};

// A text the string table lacks is shown as its key, so a gap is visible and not blank.
std::u16string Text(const char* key)
{
    const char16_t* text = LookupString(key);
    return text ? text : Utf8ToUtf16(key);
}

// The course as the player knows it; its catalogue name when the strings lack it.
std::u16string CourseTitle(int courseId)
{
    // Two lookups in a row: the id gives the catalogue name, and that name is the key of the
    // title. "?" appears only when the catalogue lacks the id.
    const char* name = IdCatalog::NameOf("course", courseId);
    if (!name)
        return u"?";
    const char16_t* title = LookupString(name);
    return title ? title : Utf8ToUtf16(name);
}

std::u16string ReplayNumber(int value)
{
    return Utf8ToUtf16(std::to_string(value));
}

}  // namespace

// Fills rows and replayPaths in step: row i shows replayPaths[i], which WatchSelectedReplay relies
// on. An unreadable file therefore keeps its row, and sorting or skipping rows would break the
// match.
void OptionWindow::FillReplayList()
{
    replayList->Clear();
    replayPaths.clear();
    if (GameSession* session = GetGameSession())
        session->ListReplayFiles(replayPaths);
    for (std::size_t i = 0; i < replayPaths.size(); ++i) {
        const std::string& path = replayPaths[i];
        const int row = replayList->AddRow();
        char16_t title[128];
        // The title comes from the path and not from the header, so a file whose header is refused
        // still has its name.
        ReplayTitleFromPath(title, 128, path.c_str());
        replayList->SetCellText(row, kColumnName, title);
        ReplayData replay;
        if (!ReadReplayInfo(replay, path.c_str())) {
            LogWarning("OptionWindow: replay header refused; path=%s", path.c_str());
            replayList->SetCellText(row, kColumnCourse, Text("str_opt_replay_unreadable").c_str());
            replayList->SetRowColor(row, kUnreadableColor);
            replayList->SetRowEnabled(row, false);
            continue;
        }
        replayList->SetCellText(row, kColumnCourse, CourseTitle(replay.info.courseId).c_str());
        replayList->SetCellText(row, kColumnDrivers, ReplayNumber(int(replay.users.size())).c_str());
        replayList->SetCellText(row, kColumnLaps, ReplayNumber(replay.info.lapCount).c_str());
    }
    // Takes the first row the list accepts, which passes over the disabled ones at the top.
    for (int row = 0; row < replayList->GetRowCount(); ++row) {
        if (replayList->SelectRow(row))
            break;
    }
    replayStatusLabel->SetText(replayPaths.empty() ? Text("str_replay_none") : u"");
}

bool OptionWindow::WatchSelectedReplay()
{
    const int row = replayList->GetSelectedIndex();
    GameSession* session = GetGameSession();
    SceneManager* manager = GetSceneManager();
    // The list selects no disabled row: an unreadable file is never handed on.
    if (row < 0 || std::size_t(row) >= replayPaths.size() || !session || !manager)
        return false;
    // The session gets the path before the scene is shown, so the replay scene can find it there.
    session->SetReplayToPlay(replayPaths[std::size_t(row)].c_str());
    manager->ShowScene("replay", false);
    return true;
}
