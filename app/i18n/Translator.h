// Applies a language file to every window of the application.
#pragma once

#include <QString>

struct TXmlElement;

// Reads the whole file first: a file that is missing, unreadable or not
// well-formed XML changes nothing. Each element under the root names a
// window (its object name, case ignored); under it, elements name the
// window's components (object names anywhere below it, actions and menus
// included, case ignored) or its own properties, and "Variables" its table
// of translatable texts. The root's "Locale" attribute ("en", "fr", ...)
// chooses Qt's own translations; without it Qt speaks English. Nothing is
// reported.
void ApplyLanguageFile(const QString& path);

// The same for a document already read.
void ApplyLanguage(const TXmlElement& root);
