/*
 * Keeps at most one Qt translator installed and swaps it when the language changes. UseLocale does
 * the swap and also records the locale, while LanguageLocale reads that locale from a language
 * file's root element.
 */
#include "app/i18n/QtTranslations.h"

#include "app/i18n/XmlTree.h"
#include "widgets/UiLanguage.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {

// Returns a reference, so that UseQtTranslations can replace the stored pointer as well as read
// it.
QTranslator*& Installed()
{
    static QTranslator* translator = nullptr;
    return translator;
}

} // namespace

bool UseQtTranslations(const QString& locale)
{
    // The old translator goes before the new locale is examined, so a failed load does not leave
    // the former language in place.
    if (QTranslator* old = Installed()) {
        QCoreApplication::removeTranslator(old);
        delete old;
        Installed() = nullptr;
    }
    if (locale.isEmpty())
        return false;
    auto* translator = new QTranslator(QCoreApplication::instance());
    // For "de_CH" the search also falls back to less specific names such as "qtbase_de".
    if (!translator->load(QLocale(locale), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    Installed() = translator;
    return true;
}

void UseLocale(const QString& locale)
{
    UseQtTranslations(locale);
    // Kept even when Qt has no translation for the locale.
    SetUiLocale(locale);
}

QString LanguageLocale(const TXmlElement& root)
{
    return root.Attribute(QStringLiteral("Locale")).value_or(QString()).trimmed();
}
