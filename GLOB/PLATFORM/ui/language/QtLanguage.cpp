/*
 * Turns a language key into a locale, makes that Qt's default and installs the matching
 * translation of Qt's own texts on the application object.
 */
#include "PLATFORM/ui/language/QtLanguage.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <memory>

namespace plat {
namespace {

struct LanguageLocale {
    const char* key;
    QLocale::Language language;
    QLocale::Territory territory;
};

// The keys are not ISO country codes: "GR" is German here, not Greek. They match exactly,
// including case.
constexpr LanguageLocale kLocales[] = {
    {"GR", QLocale::German, QLocale::Germany},    {"UK", QLocale::English, QLocale::UnitedKingdom},
    {"FR", QLocale::French, QLocale::France},     {"ES", QLocale::Spanish, QLocale::Spain},
    {"IT", QLocale::Italian, QLocale::Italy},     {"NL", QLocale::Dutch, QLocale::Netherlands},
    {"SF", QLocale::Finnish, QLocale::Finland},   {"HU", QLocale::Hungarian, QLocale::Hungary},
};

const QString kTranslatorName = QStringLiteral("qt-language");

}  // namespace

bool UseQtLanguage(const std::string& languageKey)
{
    const LanguageLocale* found = nullptr;
    for (const LanguageLocale& entry : kLocales)
        if (languageKey == entry.key) found = &entry;
    // An unknown key changes nothing, neither the locale nor the translator.
    if (!found) return false;
    const QLocale locale(found->language, found->territory);
    QLocale::setDefault(locale);
    // The application owns the translator; a second call replaces it.
    QCoreApplication* app = QCoreApplication::instance();
    auto translator = std::make_unique<QTranslator>();
    if (!app || !translator->load(locale, "qtbase", "_", QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return found->language == QLocale::English;  // Qt's own texts are English already
    // The object name set below is what lets a later call find the translator among the
    // application's direct children.
    if (QTranslator* before = app->findChild<QTranslator*>(kTranslatorName, Qt::FindDirectChildrenOnly)) {
        QCoreApplication::removeTranslator(before);
        delete before;
    }
    translator->setObjectName(kTranslatorName);
    translator->setParent(app);
    // The application became the parent just above, so release() gives up the pointer's claim and
    // the translator is not deleted twice.
    QCoreApplication::installTranslator(translator.release());
    return true;
}

}  // namespace plat
