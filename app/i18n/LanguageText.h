// The texts of a language file as the windows take them.
#pragma once

#include <QString>
#include <QStringList>

// A text of a language file: the two characters "\n" stand for a line break.
QString LanguageText(const QString& raw);

// The items of a text block, one per line: lines lose surrounding blanks (the
// file's indentation), blank lines before the first and after the last item
// are dropped, and "\n" inside an item is a line break.
QStringList SplitItemLines(const QString& block);
