/*
 * Checks which language the error messages are chosen in, their exact texts, and what the error
 * box does without a display. The tests change process-wide environment variables, so each first
 * sets those it depends on.
 */
#include "app/ErrorBox.h"
#include "tests/engine/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace scene_test;

namespace {

TEST(ErrorBoxTest, TheMessagesComeInTheUsersLanguage)
{
    setenv("LANG", "ko_KR.UTF-8", 1);
    // Either variable would outrank LANG, so one inherited from the shell could hide the Korean
    // setting.
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
    SelectMessageLanguage();
    EXPECT_EQ(GetMessageLanguage(), MessageLanguage::Korean);
    EXPECT_STREQ(LoadMessageText(kMessageCaption), "RZ 오류");

    // LANG is still Korean here, so getting English shows that LC_ALL wins.
    setenv("LC_ALL", "en_GB.UTF-8", 1);
    SelectMessageLanguage();
    EXPECT_EQ(GetMessageLanguage(), MessageLanguage::English);
    EXPECT_STREQ(LoadMessageText(kMessageCaption), "RZ Error");
    EXPECT_STREQ(LoadMessageText(kMessageCrash), "Unknown error. \r\nSend error.dmp and error.log to Sorvanda.\r\n");
    EXPECT_STREQ(LoadMessageText(kMessageFatalError),
                 "Sorry. Can't initialize program. \r\n"
                 "Maybe the program can't be run on your current hardware or some files are corrupt. \r\n"
                 "Consult the homepage.\r\n");
    // An unknown id gives an empty string, not null.
    EXPECT_STREQ(LoadMessageText(99), "");
    unsetenv("LC_ALL");
    setenv("LANG", "C", 1);
    SelectMessageLanguage();
    EXPECT_EQ(GetMessageLanguage(), MessageLanguage::English);
}

TEST(ErrorBoxTest, WithoutADisplayTheBoxBecomesOneLogLine)
{
    LogCapture log;
    const char* display = std::getenv("DISPLAY");
    // Copied because the pointer from getenv may not survive unsetenv.
    const std::string saved = display ? display : "";
    unsetenv("DISPLAY");
    SetMessageLanguage(MessageLanguage::English);
    ShowErrorBox(kMessageCaption, kMessageFatalError, kErrorBoxStyle);
    // Each " \r\n" inside the message becomes one space, and the final break is dropped.
    EXPECT_TRUE(log.Has("RZ Error: Sorry. Can't initialize program. Maybe the program can't be run on your current "
                        "hardware or some files are corrupt. Consult the homepage."));
    if (display)
        setenv("DISPLAY", saved.c_str(), 1);
}

}  // namespace
