#pragma once
// DataEditorWindow ("dataEditorWindow"): the debug scene's data editor. It lists the data files
// its definition names, opens the chosen one from the source data tree ("../Asset/Data", else
// "mod/Data") in its attribute window, marks the file "*" once a row changed it, saves it over
// the source file and reverts it to what the file holds.
//
//     dataEditorWindow
//         id dataEditorWin
//         files
//             file ( path course.g, type Courses, title Courses )
//         list ( id editorFiles ... )                 // one row per file
//         attributeWindow ( id editorAttributes ... )
//         button ( id editorSave, action ( editorSave ) )
//         button ( id editorRevert, action ( editorRevert ) )
//         label ( id editorStatus ... )
//
// A save goes through the safe writer to the file's real path (the target of a link), keeps the
// file's line ends, and changes only the lines of what was edited: the text is the file's own
// text with the changed lines of the document put in. A file that changed on disk since it was
// read is not overwritten (Revert reads it again). The attribute window's stack of edits is
// emptied before a document it shows is replaced or freed. Main thread only.

#include "ui/WindowWidget.h"

#include <memory>
#include <string>
#include <vector>

class DataEditTarget;
class DataNode;
class LabelWidget;
class ListWidget;

class DataEditorWindow : public WindowWidget {
public:
    struct FileEntry {
        std::string path;   // below the source data folder
        std::string type;   // the schema type of the document
        std::string title;
        std::unique_ptr<DataNode> document;  // loaded on first choice
        std::string original;                // the file's text as loaded or last saved
        bool modified = false;
    };

    DataEditorWindow();
    ~DataEditorWindow() override;
    const char* GetTypeName() const override { return "dataEditorWindow"; }
    void Eval(DataNode* node) override;
    bool HandleAction(Widget* source, DataNode* action) override;

    // The source data folder: "../Asset/Data" when it exists, else "mod/Data".
    static std::string SourceDataFolder();
    // Opens file index in the attribute window (loading it the first time); false (status line)
    // when it cannot be read.
    bool OpenFile(int index);
    bool Save();
    bool Revert();
    int GetCurrentFile() const { return current; }
    const std::vector<FileEntry>& GetFiles() const { return files; }
    DataEditTarget* GetAttributes() const { return attributes; }
    const std::u16string& GetStatus() const { return status; }
    // For tests and tools: where the files are read from (default SourceDataFolder()).
    void SetSourceFolder(const std::string& folder) { sourceFolder = folder; }

    // The new text of a document: the original's lines where the formatted old and new
    // documents agree, the new document's lines where they differ, the original's line ends.
    static std::string MergeText(const std::string& original, const std::string& formattedOld,
                                 const std::string& formattedNew);

private:
    // The actions, by the UI definition's words.
    bool DoSave(Widget* source, DataNode* action);
    bool DoRevert(Widget* source, DataNode* action);
    bool DoAttributeModified(Widget* source, DataNode* action);
    bool DoSwallow(Widget* source, DataNode* action);

    bool LoadDocument(FileEntry& entry);
    void SetStatus(const std::string& text);
    void ShowFileRow(int index);

    std::vector<FileEntry> files;
    int current = -1;
    std::string sourceFolder;
    ListWidget* fileList = nullptr;
    DataEditTarget* attributes = nullptr;  // the "attributeWindow" child
    LabelWidget* statusLabel = nullptr;
    std::u16string status;
};
