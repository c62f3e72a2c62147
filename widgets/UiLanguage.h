// The language the windows speak, for what is written outside them in the
// user's language (a web gallery's pages).
#pragma once

#include <QString>

// The language the built-in texts are written in.
inline constexpr const char* BuiltInLocale = "fr";

// The locale of the language applied last ("fr", "en", "de_CH", ...; empty for
// a language file that declares none); BuiltInLocale before any.
QString UiLocale();
void SetUiLocale(const QString& locale);
