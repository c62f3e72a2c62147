/*
 * Holds one process-wide locale string, starting at BuiltInLocale and stored as given.
 */
#include "widgets/UiLanguage.h"

namespace {

QString& Current()
{
    static QString locale = QString::fromLatin1(BuiltInLocale);
    return locale;
}

}  // namespace

QString UiLocale() { return Current(); }

void SetUiLocale(const QString& locale) { Current() = locale; }
