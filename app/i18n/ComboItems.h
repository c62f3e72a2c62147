// A combo box's item list replaced from a language file.
#pragma once

#include <QStringList>

class QComboBox;

// The combo box's items take the texts in order; items beyond the list are
// removed and missing ones added. Items keep their data, and the selected
// index stays (none when it no longer exists); no change signal is sent,
// since only texts change.
void SetComboItems(QComboBox& combo, const QStringList& texts);
