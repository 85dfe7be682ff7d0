#pragma once
// GridWindow: rows of labels and buttons laid out under a column description. Each "item" of the
// window is one row; each column says what its cell is ("title", "bullet", "button",
// "staticText") and where it sits:
//
//     gridWindow
//         bounds ( x 0  y 0  width 400  height 200 )
//         cells
//             numCols 3
//             next 24                              // the row step, downwards
//             anchorTop ( r 0  c 0 )
//             column0 ( class title )
//             column1 ( class staticText  offset 10  bounds ( width 200  height 20 ) )
//             column2 ( class button  offset 220  bounds ( width 80  height 20 ) )
//         item ( opening  col1 "First race"  col2 "Go" )
//         item ( second   col1 "Second race" col2 "Go" )
//
// A "title" column makes no widget: the item's child in that place is kept as the row's title.
// A grid without "cells", "numCols" or "next" logs and stays empty. Main thread only.

#include "ui/WindowWidget.h"

#include <string>
#include <vector>

class GridWindow : public WindowWidget {
public:
    // The window's attributes, then the rows; every Eval builds the children anew.
    void Eval(DataNode* node) override;
    // A negative row means the row being built; never shared.
    void RegisterAnchor(Widget* anchor, int row, int column, bool shared) override;

    // The widget of a cell, or null out of range.
    Widget* GetCell(int row, int column) const;
    int GetNumCols() const { return numCols; }
    int GetNumRows() const { return numRows; }
    const std::vector<std::string>& GetTitles() const { return titles; }

private:
    int numCols = 0;
    int numRows = 0;
    std::vector<std::string> titles;
    int anchorRow = 0;
    int anchorColumn = 0;
};
