#pragma once
// The toolkit's game widgets that the application registers beside its own window classes:
// the popup menu window ("popupMenuWindow") and the price widget ("price").

#include "ui/PopupMenuWindow.h"
#include "ui/PriceWidget.h"
