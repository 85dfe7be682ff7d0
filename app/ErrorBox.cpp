#include "app/ErrorBox.h"

#include "core/Log.h"
#include "platform/CrashFiles.h"
#include "platform/Window.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct MessageRow {
    int id;
    const char* english;
    const char* korean;
};

const MessageRow kMessages[] = {
    {kMessageCaption, "RZ Error", "RZ 오류"},
    {kMessageCrash,
     "Unknown error. \r\n"
     "Send error.dmp and error.log to Sorvanda.\r\n",
     "알수없는 오류가 발생했습니다.\r\n"
     "error.dmp와 error.log를 Sorvanda로 보내주시기 바랍니다.\r\n"},
    {kMessageFatalError,
     "Sorry. Can't initialize program. \r\n"
     "Maybe the program can't be run on your current hardware or some files are corrupt. \r\n"
     "Consult the homepage.\r\n",
     "죄송합니다. 클라이언트를 초기화할 수 없습니다. \r\n"
     "필요한 파일들이 없거나 컴퓨터 사양이 맞지 않습니다. \r\n"
     "홈페이지를 참고하십시오.\r\n"},
};

MessageLanguage gLanguage = MessageLanguage::English;
// The crash text in the chosen language, fixed before any crash can need it.
const char* gCrashText = kMessages[1].english;

// The first locale variable that is set and not empty.
const char* UserLocale()
{
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value)
            return value;
    }
    return "";
}

// One log line: the text's lines joined by one blank.
std::string OneLine(const char* text)
{
    std::string line;
    for (const char* p = text; *p; ++p) {
        const char c = *p == '\r' || *p == '\n' ? ' ' : *p;
        if (c == ' ' && (line.empty() || line.back() == ' '))
            continue;
        line += c;
    }
    while (!line.empty() && line.back() == ' ')
        line.pop_back();
    return line;
}

}  // namespace

void SelectMessageLanguage()
{
    const char* locale = UserLocale();
    SetMessageLanguage(std::strncmp(locale, "ko", 2) == 0 ? MessageLanguage::Korean : MessageLanguage::English);
}

void SetMessageLanguage(MessageLanguage language)
{
    gLanguage = language;
    gCrashText = LoadMessageText(kMessageCrash);
}

MessageLanguage GetMessageLanguage()
{
    return gLanguage;
}

const char* LoadMessageText(int id)
{
    for (const MessageRow& row : kMessages) {
        if (row.id == id)
            return gLanguage == MessageLanguage::Korean ? row.korean : row.english;
    }
    return "";
}

void ShowErrorBox(int captionId, int textId, int, const std::string& detail)
{
    const char* caption = LoadMessageText(captionId);
    std::string text = LoadMessageText(textId);
    if (!detail.empty())
        text += "\r\n" + detail + "\r\n";
    if (!ShowMessageBox(caption, text.c_str()))
        LogError("%s: %s", caption, OneLine(text.c_str()).c_str());
}

void WriteCrashMessage()
{
    WriteCrashStandardError(gCrashText);
}
