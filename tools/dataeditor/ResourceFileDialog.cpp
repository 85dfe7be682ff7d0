/*
 * Lets a user browse folders below a root and pick one file, which is sent to a target widget as
 * an action. The current folder is a stack of path components: Open starts it with the root,
 * SetFolder and OpenFolder push onto it, and GoUpTo cuts it back. Refresh redraws the folder combo
 * and the list from that stack and the current kind. HandleAction turns widget selections into
 * those calls, and ChooseFile ends the exchange by closing the window and notifying the target.
 */
#include "tools/dataeditor/ResourceFileDialog.h"

#include "core/DataNode.h"
#include "core/FileSystem.h"
#include "core/Log.h"
#include "core/StringTable.h"
#include "core/Text.h"
#include "ui/ComboWidget.h"
#include "ui/ListWidget.h"
#include "ui/UiContext.h"
#include "ui/WindowManager.h"

#include <algorithm>
#include <cstring>

namespace {

struct KindRow {
    const char* kind;
    std::vector<std::string> extensions;
};

const std::vector<KindRow>& KindTable()
{
    static const std::vector<KindRow> table = {
        {"texture", {"tex", "dds", "tga", "bmp", "png"}},
        {"mesh", {"vrt"}},
        {"data", {"g"}},
        {"maya", {"mb"}},
        {"animation", {"vra"}},
    };
    return table;
}

}  // namespace

const std::vector<std::string>& ResourceFileDialog::Kinds()
{
    // The order matters: Eval fills the kind combo in this order, and HandleAction uses the
    // combo's selection as an index into this vector.
    static const std::vector<std::string> kinds = {"texture", "mesh", "data", "maya", "animation", "all"};
    return kinds;
}

std::vector<std::string> ResourceFileDialog::ExtensionsOf(const std::string& kind)
{
    for (const KindRow& row : KindTable()) {
        if (kind == row.kind)
            return row.extensions;
    }
    // "all" has no row in the table, so it ends here, as does an unknown kind.
    return {"*"};
}

void ResourceFileDialog::Eval(DataNode* node)
{
    WindowWidget::Eval(node);
    // Without its list the dialog shows nothing and chooses nothing.
    list = dynamic_cast<ListWidget*>(FindWidget("fileList"));
    folderCombo = dynamic_cast<ComboWidget*>(FindWidget("folderCombo"));
    kindCombo = dynamic_cast<ComboWidget*>(FindWidget("kindCombo"));
    if (kindCombo) {
        kindCombo->Clear();
        for (const std::string& name : Kinds())
            kindCombo->AddItem(LookupString(name.c_str()));
    }
}

void ResourceFileDialog::ListFileNames(const std::string& directory, const char* extension,
                                       std::vector<std::string>& names)
{
    ListFiles(directory.c_str(), extension, names);
}

void ResourceFileDialog::ListDirectoryNames(const std::string& directory, std::vector<std::string>& names)
{
    ListSubdirectories(directory.c_str(), names);
}

void ResourceFileDialog::Open(const std::string& root, const std::string& newKind)
{
    components.clear();
    components.push_back(root);
    kind = newKind;
    if (kindCombo) {
        const int index = kindCombo->FindItem(LookupString(kind.c_str()));
        // When the text is not found the combo keeps its selection, but the kind still filters the
        // list.
        if (index >= 0)
            kindCombo->SetSelection(index);
    }
    Refresh();
}

// Adds to the present stack without redrawing, so it belongs after Open, which clears the stack,
// and its folders show at the next Refresh. A refused folder leaves the stack as it was.
bool ResourceFileDialog::SetFolder(const std::string& folder)
{
    std::string path = folder;
    // Done before the split so that a ".." between backslashes is found too.
    BackslashesToSlashes(path);
    std::vector<std::string> pieces;
    SplitPath(path.c_str(), pieces);
    const bool climbs = std::find(pieces.begin(), pieces.end(), "..") != pieces.end();
    if (IsAbsolutePath(path.c_str()) || climbs) {
        LogError("ResourceFileDialog: folder leaves the source tree, refused; folder=%s", folder.c_str());
        return false;
    }
    for (const std::string& piece : pieces) {
        if (!piece.empty() && piece != ".")
            components.push_back(piece);
    }
    return true;
}

std::string ResourceFileDialog::GetCurrentPath() const
{
    std::string path;
    for (const std::string& component : components) {
        if (component.empty() || component == ".")
            continue;
        // Skipped components leave no trace: "." followed by "cars" gives "cars", not "./cars".
        path = path.empty() ? component : JoinPath(path.c_str(), component.c_str());
    }
    return path.empty() ? std::string(".") : path;
}

void ResourceFileDialog::Refresh()
{
    const std::string path = GetCurrentPath();
    if (folderCombo) {
        folderCombo->Clear();
        // Deepest folder first, so entry 0 is the current folder and the last entry is the root.
        // HandleAction relies on this reversal.
        for (auto it = components.rbegin(); it != components.rend(); ++it)
            folderCombo->AddItem(Utf8ToUtf16(*it).c_str());
        if (!components.empty())
            folderCombo->SetSelection(0);
    }
    if (!list)
        return;
    list->Clear();
    std::vector<std::string> directories;
    ListDirectoryNames(path, directories);
    for (const std::string& name : directories) {
        if (name.empty() || name[0] == '.')
            continue;
        const int row = list->AddRow();
        // The mark in column 0 is how HandleAction tells a folder from a file; file rows leave
        // that cell unset.
        list->SetCellText(row, 0, u"*");
        list->SetCellText(row, 1, Utf8ToUtf16(name).c_str());
    }
    std::vector<std::string> files;
    for (const std::string& extension : ExtensionsOf(kind))
        ListFileNames(path, extension.c_str(), files);
    // Sorted after all the kind's extensions are gathered, so a texture listing is ordered by name
    // and not grouped by extension.
    std::sort(files.begin(), files.end());
    for (const std::string& name : files) {
        const int row = list->AddRow();
        list->SetCellText(row, 1, Utf8ToUtf16(name).c_str());
    }
}

void ResourceFileDialog::OpenFolder(const std::string& name)
{
    // Takes a single folder name, so that each component stays one level for the combo and GoUpTo.
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
        return;
    components.push_back(name);
    Refresh();
}

void ResourceFileDialog::GoUpTo(std::size_t depth)
{
    // The root always stays.
    const std::size_t keep = std::max<std::size_t>(1, std::min(depth + 1, components.size()));
    components.resize(keep);
    Refresh();
}

void ResourceFileDialog::ChooseFile(const std::string& name)
{
    if (!target || name.empty())
        return;
    DataNode action(targetAction);
    action.AppendChild(new DataNode(JoinPath(GetCurrentPath().c_str(), name.c_str())));
    // Kept in a local because Hide clears target. The action lives on the stack, so the receiver
    // must not hold on to its address after the call.
    Widget* receiver = target;
    target = nullptr;
    if (WindowManager* windows = GetUiWindowManager())
        windows->CloseWindow(this);
    receiver->HandleAction(this, &action);
}

void ResourceFileDialog::Hide()
{
    // With no target, ChooseFile does nothing, so a hidden dialog can't report to an earlier
    // receiver.
    target = nullptr;
    WindowWidget::Hide();
}

bool ResourceFileDialog::HandleAction(Widget* source, DataNode* action)
{
    // The null test matters: list and the combos may be null, and a null source would otherwise
    // match them.
    if (source && source == list) {
        const int row = list->GetSelectedIndex();
        const char16_t* mark = row >= 0 ? list->GetCellText(row, 0) : nullptr;
        const char16_t* name = row >= 0 ? list->GetCellText(row, 1) : nullptr;
        if (!name)
            return true;
        if (mark && mark[0] == u'*')
            OpenFolder(Utf16ToUtf8(name));
        else
            ChooseFile(Utf16ToUtf8(name));
        return true;
    }
    if (source && source == folderCombo) {
        const int selection = folderCombo->selected;
        // Entry 0 is already the current folder. With three components, entry 1 gives GoUpTo(1),
        // which keeps two of them.
        if (selection > 0 && static_cast<std::size_t>(selection) < components.size())
            GoUpTo(components.size() - 1 - static_cast<std::size_t>(selection));
        return true;
    }
    if (source && source == kindCombo) {
        const int selection = kindCombo->selected;
        if (selection >= 0 && static_cast<std::size_t>(selection) < Kinds().size()) {
            kind = Kinds()[static_cast<std::size_t>(selection)];
            Refresh();
        }
        return true;
    }
    return WindowWidget::HandleAction(source, action);
}
