/*
 * Checks that one call switches both Qt's own button texts and the default QLocale, and that an
 * unknown language code is refused with the current language kept. Both are process-wide, so the
 * fixture's destructor puts them back.
 */
#include "PLATFORM/ui/language/QtLanguage.h"

#include <QApplication>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

class QtLanguageTest : public ::testing::Test {
protected:
    QtLanguageTest()
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        if (!QApplication::instance()) app = std::make_unique<QApplication>(argc, argv);
    }
    ~QtLanguageTest() override
    {
        // The system locale is restored second, because UseQtLanguage changes the default locale
        // itself.
        plat::UseQtLanguage("UK");
        QLocale::setDefault(QLocale::system());
    }

    static QString YesText()
    {
        QMessageBox box(QMessageBox::Question, "", "", QMessageBox::Yes | QMessageBox::No);
        return box.button(QMessageBox::Yes)->text();
    }

    // QApplication keeps references to argc and argv, so they are members declared before app and
    // are destroyed after it.
    int argc = 1;
    char arg0[8] = "test";
    char* argv[2] = {arg0, nullptr};
    std::unique_ptr<QApplication> app;
};

TEST_F(QtLanguageTest, QtsOwnTextsAndDatesFollowTheProgramsLanguage)
{
    ASSERT_TRUE(plat::UseQtLanguage("GR"));
    EXPECT_EQ(YesText(), "&Ja");
    EXPECT_EQ(QLocale().monthName(3), QString::fromUtf8("M\xC3\xA4rz"));
    EXPECT_EQ(QLocale().toString(1.5, 'f', 1), "1,5");

    // A second language replaces the first.
    ASSERT_TRUE(plat::UseQtLanguage("UK"));
    EXPECT_EQ(YesText(), "&Yes");
    EXPECT_EQ(QLocale().monthName(3), "March");

    EXPECT_FALSE(plat::UseQtLanguage("XX"));
    EXPECT_EQ(YesText(), "&Yes");
}

}  // namespace
