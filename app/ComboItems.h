// A combo box's item list replaced from a language file.
#pragma once

#include <QString>
#include <QStringList>

class QComboBox;

// The items of a text block, one per line: lines lose surrounding blanks (the
// file's indentation), blank lines before the first and after the last item
// are dropped, and "\n" inside an item is a line break.
QStringList SplitItemLines(const QString& block);

// The combo box's items take the texts in order; items beyond the list are
// removed and missing ones added. Items keep their data, and the selected
// index stays (none when it no longer exists); no change signal is sent,
// since only texts change.
void SetComboItems(QComboBox& combo, const QStringList& texts);
