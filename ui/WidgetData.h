#pragma once
// How widgets read their definitions: the attribute lookup with its "style" fallback and "ref"
// indirection, the colour text format, and the drawable a definition names.
//
// An attribute missing in a node is looked up in the top-level definition named by the node's
// "style" (or, without one, by the node's own name, so `button ( ... )` falls back on the
// definition whose id is "button"); one level only. An attribute whose value node has a "ref"
// child stands for the top-level definition with that id:
//
//     style ( id label  font default  fgColor "#FFFFFFFF" )
//     label ( id title  text "x" )                        // font "default" from the style
//     window ( background ( ref frameBackground ) )       // the definition "frameBackground"
//
//     DataNode* font = GetWidgetAttribute(node, "font");
//     float rgba[4];
//     ParseColor("#FF000080", rgba);                      // (1, 0, 0, 128/255)
//     WidgetDrawable* background = CreateDrawable(GetWidgetAttribute(node, "background"));
//
// Definitions are found through the toolkit context's id registry (ui/UiContext.h).

#include <string_view>

class DataNode;
class WidgetDrawable;

// The node's direct child named key, else the same key of its style; a value with a "ref"
// child resolves to the definition of that id. Null when missing.
DataNode* GetWidgetAttribute(DataNode* node, const char* key);
// The value text of GetWidgetAttribute, or defaultText when the attribute or its value is missing.
const char* GetWidgetAttributeText(DataNode* node, const char* key, const char* defaultText);

// "#RRGGBBAA" (exactly nine characters, hexadecimal groups) into red, green, blue and alpha in
// 0..1. Any other text gives opaque black (0, 0, 0, 1) and false.
bool ParseColor(std::string_view text, float rgba[4]);

// The drawable of a node that holds one drawable key ("color", "image", "tiledImage",
// "staticText", "tabbedImage", "composite", tested in that order), evaluated from that key's
// data (which may be a "ref"). Null without such a key, and, after a log line, when the data is
// missing or does not evaluate. The caller receives one reference.
WidgetDrawable* CreateDrawable(DataNode* node);
