/*
 * Overwrites item texts in place, then trims the tail, under a signal blocker that lasts until the
 * selection is set again.
 */
#include "app/i18n/ComboItems.h"

#include <QComboBox>
#include <QSignalBlocker>

void SetComboItems(QComboBox& combo, const QStringList& texts)
{
    const QSignalBlocker blocker(&combo);
    // Read before any item is removed, since removal can move the selection. Index 4 with three
    // new texts ends as -1.
    const int selected = combo.currentIndex();
    const int count = static_cast<int>(texts.size());
    for (int index = 0; index < count; ++index) {
        if (index < combo.count())
            combo.setItemText(index, texts.at(index));
        else
            combo.addItem(texts.at(index));
    }
    while (combo.count() > count)
        combo.removeItem(combo.count() - 1);
    combo.setCurrentIndex(selected < count ? selected : -1);
}
