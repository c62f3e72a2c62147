// Measuring text as the windows draw it.
#pragma once

#include <QString>

// Width in pixels of Text in the application's default font (needs a QGuiApplication).
int GetTextWidth(const QString& text);
