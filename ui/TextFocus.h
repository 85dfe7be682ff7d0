#pragma once
// The text field that has the keyboard focus: one for the whole program, or none.
//
// An edit field takes it when it is focused (state 2) and gives it up when it leaves that state
// or is destroyed; the window manager hands it every key first, keeps it highlighted while the
// pointer wanders off, and lets it go at a scene switch. Kept apart from the edit widget so the
// window manager and the widget base can ask about it without knowing the edit's class.
//
//     if (Widget* field = GetTextFocus())
//         field->HandleKey(message);
//
// Main thread only.

class Widget;

Widget* GetTextFocus();
void SetTextFocus(Widget* widget);
// Whether widget is the focused text field (false for null).
bool IsTextFocus(const Widget* widget);
