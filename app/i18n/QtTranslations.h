// Qt's own texts (message-box buttons, the folder browser, edit menus) in the
// language the program shows.
#pragma once

#include <QString>

struct TXmlElement;

// Installs Qt's translations for Locale ("fr", "de_CH", ...) in place of the
// previous ones; an empty or unknown locale leaves Qt's own English. True
// when a translation was found and installed.
bool UseQtTranslations(const QString& locale);

// The language the program shows from now on: Qt's translations for Locale,
// and the locale kept as UiLocale for what is written outside the windows.
void UseLocale(const QString& locale);

// The locale a language file declares in its root element's "Locale"
// attribute; empty when it declares none.
QString LanguageLocale(const TXmlElement& root);
