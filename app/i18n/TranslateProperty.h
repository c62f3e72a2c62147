// One property of a control, window or action set from the text a language
// file gives for it.
#pragma once

#include <QString>

class QObject;

// Sets the property Name (case ignored) of Target from Value: "Caption",
// "Hint", "Text", "Shortcut", "Items" (one item per line), "Left", "Top",
// "Width", "Height", and otherwise a writable Qt property of that name holding
// text, a number, a boolean or an enumerated value. "Name" never changes, nor
// do properties that name files, folders or addresses, allow markup, or hold
// the user's choices; unknown names and values that do not convert are
// ignored. "FileName" takes only a plain file name (no folder, no "..").
void TranslateProperty(QObject* target, const QString& name, const QString& value);
