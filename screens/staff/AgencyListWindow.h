#pragma once
// AgencyListWindow: the staff agency's scrolling list ("agencyListWin"): for each staff type a
// header (a background, the type's picture and name), then one row per member on offer (a
// symbol, hired or not, and a button that sends "selectStaff <type> <id>"), or a "no one"
// row. Rows are stamped from seven templates of the list's own definition, which also give the
// metrics; the templates leave no widgets behind:
//
//     agencyListWindow
//         id agencyListWin
//         installedColor "#808080FF"        // a hired member's button text; none: unchanged
//         label ( id typeBgLabel ... )  label ( id typeImgLabel ... )  label ( id typeTxtLabel ... )
//         label ( id noContentLabel ... )  label ( id contentSymbolLabel ... )
//         label ( id ownedSymbolLabel ... )  button ( id contentButton ... )
//
// A template missing from the definition is logged at Eval and no row is made. Main thread only.

#include "ui/ScrollWidgets.h"

#include <memory>

class ButtonWidget;
class LabelWidget;

class AgencyListWindow : public ScrollWindowWidget {
public:
    AgencyListWindow();
    ~AgencyListWindow() override;

    // The scroll window, then the templates, "installedColor" and the metrics.
    void Eval(DataNode* node) override;
    // Empties the list; the next row goes to the top again.
    void DeleteChildren() override;

    // A staff type's header: its picture "<type>StaffImg", its name "staff_<type>" with the
    // tooltip "staff_<type>_desc" when the table has it.
    void AddTypeHeader(const char* typeName);
    // The row of a type without anyone on offer.
    void AddNoContentRow();
    // A member's row; a hired one is disabled, with the owned symbol and installedColor.
    void AddStaffRow(int staffType, int staffId, const char16_t* name, bool hired);

    // Whether every template was found.
    bool HasTemplates() const { return complete; }
    const float* GetInstalledColor() const { return installedColor; }

private:
    enum Template { kTypeBg, kTypeImg, kTypeTxt, kNoContent, kContentSymbol, kOwnedSymbol, kContentButton, kTemplates };

    // A widget of the template's class at (its own x extent, top at y), added to the list.
    Widget* AddFromTemplate(Template which, float top);

    std::unique_ptr<DataNode> templates[kTemplates];
    float installedColor[4] = {0.0f, 0.0f, 0.0f, -1.0f};  // a negative alpha: none given
    float headerGap = 0.0f;
    float headerHeight = 0.0f;
    float rowGap = 0.0f;
    float rowHeight = 0.0f;
    float symbolOffset = 0.0f;     // from a row's top down to its symbol's top
    float cursor = 0.0f;           // the next row's top, y up
    int anchorRow = -1;            // the keyboard row of the last button
    bool complete = false;
};
