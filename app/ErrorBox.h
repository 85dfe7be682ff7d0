#pragma once
// The program's own messages for the player when it cannot go on: the caption (message 3), the
// text after a crash (message 4) and the text after a fatal error (message 6), in English and
// Korean. The language is the user's, read once when the program starts (SelectMessageLanguage)
// from the locale environment ("ko..." gives Korean, anything else English).
//
//     ShowErrorBox(kMessageCaption, kMessageFatalError, kErrorBoxStyle, "Can't find ...; file=Data/ui.g");
//
// The box needs a display; without one the caption and text go to the log as one line. The
// crash path cannot open a window: WriteCrashMessage writes message 4 to standard error with
// async-signal-safe calls only.

#include <string>

// Message ids of the table.
constexpr int kMessageCaption = 3;
constexpr int kMessageCrash = 4;
constexpr int kMessageFatalError = 6;
// The style every box is shown with: an error icon and one OK button.
constexpr int kErrorBoxStyle = 16;

enum class MessageLanguage { English, Korean };

// Chooses the language from LC_ALL, LC_MESSAGES and LANG, in that order of precedence.
void SelectMessageLanguage();
void SetMessageLanguage(MessageLanguage language);
MessageLanguage GetMessageLanguage();
// The message's text in the chosen language (lines end in "\r\n"); "" for an id not in the table.
const char* LoadMessageText(int id);

// Shows the caption and text messages in a modal box, or logs them when no box can be shown.
// A detail (what went wrong, naming the file when a file was to blame) follows the text on a
// line of its own. While the box is up, SIGINT (Ctrl+C in the terminal) and SIGTERM end the
// program (platform/Window.h, ShowMessageBox).
void ShowErrorBox(int captionId, int textId, int style, const std::string& detail = std::string());
// Writes message 4 to standard error; async-signal-safe.
void WriteCrashMessage();
