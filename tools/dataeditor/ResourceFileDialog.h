#pragma once
// ResourceFileDialog: the data editor's picker of source asset files ("resourceDialog" in the UI
// data, class "resourceDialog"), opened as a modal window by a file row.
//
// It shows one directory: a root (the source tree "../Asset", else "mod") and folder components
// below it. The list "fileList" has two columns: "*" and the name for each sub-directory (names
// beginning with "." are not shown), then the files of the current kind, sorted by name. A "*"
// row opens its folder, the combo "folderCombo" (deepest folder first, the root last) goes back
// up, the combo "kindCombo" changes the kind, and a file row sends "setText <path>" (the root,
// the folders and the name joined with "/") to the target widget and closes the dialog.
//
//     dialog->Open("../Asset", "texture");
//     dialog->SetFolder("Texture/car");   // relative to the root; "." components skipped
//     dialog->Refresh();
//     dialog->SetTarget(edit, "setText");
//
// Kinds and their extensions: texture (tex, dds, tga, bmp, png), mesh (vrt), data (g), maya
// (mb), animation (vra); any other kind lists every file. Main thread only.

#include "ui/WindowWidget.h"

#include <string>
#include <vector>

class ComboWidget;
class ListWidget;

class ResourceFileDialog : public WindowWidget {
public:
    ResourceFileDialog() = default;

    const char* GetTypeName() const override { return "resourceDialog"; }
    // The window, then its list, folder combo and kind combo (each may be missing).
    void Eval(DataNode* node) override;
    bool HandleAction(Widget* source, DataNode* action) override;
    // Closed, the dialog forgets its target: the row that opened it may be rebuilt meanwhile.
    void Hide() override;

    // The directory's files with that extension ("*": all), and its directories, appended.
    virtual void ListFileNames(const std::string& directory, const char* extension, std::vector<std::string>& names);
    virtual void ListDirectoryNames(const std::string& directory, std::vector<std::string>& names);

    void Open(const std::string& root, const std::string& kind);
    // Appends the path's components, "." skipped. A path that is absolute or climbs with ".." is
    // refused (logged): the dialog stays inside its root.
    bool SetFolder(const std::string& folder);
    void SetTarget(Widget* widget, const std::string& action)
    {
        target = widget;
        targetAction = action;
    }
    std::string GetCurrentPath() const;
    void Refresh();

    // Opens the folder of that name (a "*" row), goes up to the component at index (0 the root),
    // or chooses a file: its path goes to the target.
    void OpenFolder(const std::string& name);
    void GoUpTo(std::size_t depth);
    void ChooseFile(const std::string& name);

    const std::vector<std::string>& GetComponents() const { return components; }
    const std::string& GetKind() const { return kind; }
    ListWidget* GetList() const { return list; }
    ComboWidget* GetFolderCombo() const { return folderCombo; }
    ComboWidget* GetKindCombo() const { return kindCombo; }
    Widget* GetTarget() const { return target; }
    // The kinds the kind combo offers, in its order.
    static const std::vector<std::string>& Kinds();
    // The extensions listed for a kind, in order; {"*"} for an unknown kind.
    static std::vector<std::string> ExtensionsOf(const std::string& kind);

private:
    Widget* target = nullptr;  // not owned
    ListWidget* list = nullptr;
    ComboWidget* folderCombo = nullptr;
    ComboWidget* kindCombo = nullptr;
    std::vector<std::string> components;
    std::string kind;
    std::string targetAction = "setText";
};
