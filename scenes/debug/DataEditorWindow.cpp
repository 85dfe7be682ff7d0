#include "scenes/debug/DataEditorWindow.h"

#include "core/DataNode.h"
#include "core/FileSystem.h"
#include "core/Log.h"
#include "core/SafeFile.h"
#include "core/Text.h"
#include "ui/ActionTable.h"
#include "ui/DataEditTarget.h"
#include "ui/LabelWidget.h"
#include "ui/ListWidget.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// The lines of a text without their ends ("\n" or "\r\n").
std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::size_t stop = end;
        if (stop > start && text[stop - 1] == '\r')
            --stop;
        lines.emplace_back(text, start, stop - start);
        start = end + 1;
    }
    return lines;
}

// For each line of a, the line of b it is matched with in a longest common subsequence, or -1.
// Beyond a few million cells (two large, wholly different texts) only the common start and end
// are matched.
std::vector<int> MatchLines(const std::vector<std::string>& a, const std::vector<std::string>& b)
{
    std::vector<int> match(a.size(), -1);
    std::size_t prefix = 0;
    while (prefix < a.size() && prefix < b.size() && a[prefix] == b[prefix]) {
        match[prefix] = static_cast<int>(prefix);
        ++prefix;
    }
    std::size_t suffix = 0;
    while (suffix < a.size() - prefix && suffix < b.size() - prefix &&
           a[a.size() - 1 - suffix] == b[b.size() - 1 - suffix]) {
        match[a.size() - 1 - suffix] = static_cast<int>(b.size() - 1 - suffix);
        ++suffix;
    }
    const std::size_t n = a.size() - prefix - suffix;
    const std::size_t m = b.size() - prefix - suffix;
    if (n == 0 || m == 0 || n * m > 16u * 1024u * 1024u)
        return match;
    std::vector<std::uint32_t> table((n + 1) * (m + 1), 0);
    auto at = [&](std::size_t i, std::size_t j) -> std::uint32_t& { return table[i * (m + 1) + j]; };
    for (std::size_t i = n; i-- > 0;) {
        for (std::size_t j = m; j-- > 0;) {
            at(i, j) = a[prefix + i] == b[prefix + j] ? at(i + 1, j + 1) + 1 : std::max(at(i + 1, j), at(i, j + 1));
        }
    }
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < n && j < m) {
        if (a[prefix + i] == b[prefix + j]) {
            match[prefix + i] = static_cast<int>(prefix + j);
            ++i;
            ++j;
        } else if (at(i + 1, j) >= at(i, j + 1)) {
            ++i;
        } else {
            ++j;
        }
    }
    return match;
}

bool ReadWholeFile(const std::string& path, std::string& text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    text = buffer.str();
    return true;
}

}  // namespace

std::string DataEditorWindow::MergeText(const std::string& original, const std::string& formattedOld,
                                        const std::string& formattedNew)
{
    const bool crlf = original.find("\r\n") != std::string::npos;
    const char* lineEnd = crlf || original.empty() ? "\r\n" : "\n";
    const bool finalEnd = original.empty() || original.back() == '\n';
    const std::vector<std::string> o = SplitLines(original);
    const std::vector<std::string> fo = SplitLines(formattedOld);
    const std::vector<std::string> fn = SplitLines(formattedNew);
    const std::vector<int> toNew = MatchLines(fo, fn);
    const std::vector<int> toOriginal = MatchLines(fo, o);
    std::vector<int> fromNew(fn.size(), -1);
    for (std::size_t f = 0; f < toNew.size(); ++f) {
        if (toNew[f] >= 0)
            fromNew[static_cast<std::size_t>(toNew[f])] = static_cast<int>(f);
    }

    std::vector<std::string> out;
    // Anchors: lines of the old document that stayed in the new one and stand in the file.
    int lastF = -1;
    int lastN = -1;
    int lastO = -1;
    auto emitGap = [&](int f, int n, int k) {
        bool unchanged = (f - lastF) == (n - lastN);
        for (int d = 1; unchanged && lastF + d < f; ++d)
            unchanged = fo[static_cast<std::size_t>(lastF + d)] == fn[static_cast<std::size_t>(lastN + d)];
        if (unchanged) {
            for (int x = lastO + 1; x < k; ++x)
                out.push_back(o[static_cast<std::size_t>(x)]);
        } else {
            // Changed: the new document's lines, but a line it kept from the old one is taken
            // from the file when the file's stretch here lines up with the old document's.
            const bool linedUp = (k - lastO) == (f - lastF);
            for (int x = lastN + 1; x < n; ++x) {
                const int from = fromNew[static_cast<std::size_t>(x)];
                if (linedUp && from > lastF && from < f)
                    out.push_back(o[static_cast<std::size_t>(lastO + (from - lastF))]);
                else
                    out.push_back(fn[static_cast<std::size_t>(x)]);
            }
        }
    };
    for (std::size_t f = 0; f < fo.size(); ++f) {
        const int n = toNew[f];
        const int k = toOriginal[f];
        if (n < 0 || k < 0 || n <= lastN || k <= lastO)
            continue;
        emitGap(static_cast<int>(f), n, k);
        out.push_back(o[static_cast<std::size_t>(k)]);
        lastF = static_cast<int>(f);
        lastN = n;
        lastO = k;
    }
    emitGap(static_cast<int>(fo.size()), static_cast<int>(fn.size()), static_cast<int>(o.size()));

    std::string text;
    for (std::size_t i = 0; i < out.size(); ++i) {
        text += out[i];
        if (i + 1 < out.size() || finalEnd)
            text += lineEnd;
    }
    return text;
}

DataEditorWindow::DataEditorWindow() : sourceFolder(SourceDataFolder()) {}

DataEditorWindow::~DataEditorWindow()
{
    // The rows point into the documents, which go with this window.
    if (attributes)
        attributes->ClearEdits();
}

std::string DataEditorWindow::SourceDataFolder()
{
    std::error_code error;
    return std::filesystem::is_directory("../Asset", error) ? "../Asset/Data" : "mod/Data";
}

void DataEditorWindow::Eval(DataNode* node)
{
    WindowWidget::Eval(node);
    files.clear();
    if (DataNode* list = node ? node->FindChild("files") : nullptr) {
        for (DataNode* file = list->FindChild("file"); file; file = file->FindNextSibling("file")) {
            const char* path = file->GetString("path", nullptr);
            const char* type = file->GetString("type", nullptr);
            if (!path || !type) {
                LogError("DataEditorWindow: a file without path or type is skipped; window=%s", id.c_str());
                continue;
            }
            if (!IsAbsolutePath(path) && std::strstr(path, "..") == nullptr) {
                FileEntry entry;
                entry.path = path;
                entry.type = type;
                entry.title = file->GetString("title", path);
                files.push_back(std::move(entry));
            } else {
                LogError("DataEditorWindow: a file outside the data folder is refused; path=%s", path);
            }
        }
    }
    fileList = dynamic_cast<ListWidget*>(FindWidget("editorFiles"));
    attributes = dynamic_cast<DataEditTarget*>(FindWidget("editorAttributes"));
    statusLabel = dynamic_cast<LabelWidget*>(FindWidget("editorStatus"));
    if (fileList) {
        fileList->Clear();
        for (std::size_t i = 0; i < files.size(); ++i)
            ShowFileRow(static_cast<int>(i));
    }
}

void DataEditorWindow::ShowFileRow(int index)
{
    if (!fileList || index < 0 || static_cast<std::size_t>(index) >= files.size())
        return;
    const FileEntry& entry = files[static_cast<std::size_t>(index)];
    const std::string text = entry.title + " (" + entry.path + ")" + (entry.modified ? " *" : "");
    fileList->SetCellText(index, 0, Utf8ToUtf16(text).c_str());
}

void DataEditorWindow::SetStatus(const std::string& text)
{
    status = Utf8ToUtf16(text);
    if (statusLabel)
        statusLabel->SetText(status);
}

bool DataEditorWindow::LoadDocument(FileEntry& entry)
{
    const std::string path = sourceFolder + "/" + entry.path;
    std::string text;
    auto document = std::make_unique<DataNode>(entry.path);
    DataTextReport report;
    if (!ReadWholeFile(path, text) || !document->LoadFile(path.c_str(), &report) || report.damaged) {
        LogError("DataEditorWindow: cannot load the data file; path=%s", path.c_str());
        SetStatus("Cannot load " + path);
        return false;
    }
    // Nodes are named from the file's children down, as the data root names them.
    document->SetName(StripExtension(entry.path.c_str()));
    entry.document = std::move(document);
    entry.original = std::move(text);
    entry.modified = false;
    return true;
}

bool DataEditorWindow::OpenFile(int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= files.size() || !attributes)
        return false;
    FileEntry& entry = files[static_cast<std::size_t>(index)];
    // The rows and the stack point into whatever document is shown: they go first.
    attributes->ClearEdits();
    current = -1;
    if (!entry.document && !LoadDocument(entry))
        return false;
    current = index;
    if (!attributes->OpenEdit(entry.document.get(), entry.type.c_str(), entry.title.c_str())) {
        SetStatus("No schema type " + entry.type + " for " + entry.path);
        return false;
    }
    SetStatus(entry.path + (entry.modified ? " (modified)" : ""));
    return true;
}

bool DataEditorWindow::Save()
{
    if (current < 0 || !attributes)
        return false;
    attributes->CommitEdits();
    FileEntry& entry = files[static_cast<std::size_t>(current)];
    const std::string path = sourceFolder + "/" + entry.path;
    std::error_code error;
    // The real file: a link is written through to its target.
    const std::filesystem::path real = std::filesystem::canonical(path, error);
    if (error) {
        LogError("DataEditorWindow: cannot find the data file; path=%s", path.c_str());
        SetStatus("Cannot find " + path);
        return false;
    }
    // Someone else wrote the file since it was read: a save would lose that, so it waits for a
    // revert.
    std::string onDisk;
    if (!ReadWholeFile(real.string(), onDisk) || onDisk != entry.original) {
        LogError("DataEditorWindow: the file changed since it was read, not saved; path=%s", path.c_str());
        SetStatus("Changed on disk: Revert first");
        return false;
    }
    DataNode pristine(entry.path);
    pristine.ParseBuffer(entry.original.data(), entry.original.size());
    const std::string text =
        MergeText(entry.original, FormatDocument(&pristine), FormatDocument(entry.document.get()));
    if (!WriteFileReplacing(real.string().c_str(), text.data(), text.size())) {
        SetStatus("Cannot write " + path);
        return false;
    }
    LogInfo("DataEditorWindow: saved; path=%s", real.string().c_str());
    entry.original = text;
    entry.modified = false;
    ShowFileRow(current);
    SetStatus("Saved " + entry.path);
    return true;
}

bool DataEditorWindow::Revert()
{
    if (current < 0 || !attributes)
        return false;
    const int index = current;
    attributes->ClearEdits();  // before the document the rows point into goes
    FileEntry& entry = files[static_cast<std::size_t>(index)];
    entry.document.reset();
    entry.modified = false;
    ShowFileRow(index);
    if (!OpenFile(index))
        return false;
    SetStatus("Reverted " + entry.path);
    return true;
}

bool DataEditorWindow::HandleAction(Widget* source, DataNode* action)
{
    using Self = DataEditorWindow;
    static const ActionTable<Self> kActions = {
        {"editorSave", &Self::DoSave},
        {"editorRevert", &Self::DoRevert},
        {"attrModified", &Self::DoAttributeModified},
        {"attrEdit", &Self::DoSwallow},
        {"attrSelected", &Self::DoSwallow},
        {"editModified", &Self::DoSwallow},
    };
    if (source && source == fileList) {
        OpenFile(fileList->GetSelectedIndex());
        return true;
    }
    return kActions.Run(*this, source, action) || WindowWidget::HandleAction(source, action);
}

bool DataEditorWindow::DoSave(Widget*, DataNode*)
{
    Save();
    return true;
}

bool DataEditorWindow::DoRevert(Widget*, DataNode*)
{
    Revert();
    return true;
}

bool DataEditorWindow::DoAttributeModified(Widget*, DataNode*)
{
    if (current >= 0 && !files[static_cast<std::size_t>(current)].modified) {
        files[static_cast<std::size_t>(current)].modified = true;
        ShowFileRow(current);
        SetStatus(files[static_cast<std::size_t>(current)].path + " (modified)");
    }
    return true;
}

// The attribute editor's own traffic: it ends here rather than reaching the scene.
bool DataEditorWindow::DoSwallow(Widget*, DataNode*)
{
    return true;
}
