/*
 * Turns a text block into item texts and writes such texts over a combo box's items in place.
 * Positions carry the meaning in both steps, so an item keeps its index whatever its new text is.
 */
#include "app/ComboItems.h"

#include "app/TranslateProperty.h"

#include <QComboBox>
#include <QSignalBlocker>

QStringList SplitItemLines(const QString& block)
{
    QStringList lines = QString(block).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split('\n');
    for (QString& line : lines)
        line = line.trimmed();
    // Blank lines go at the two ends only; one between two items stays and counts as an item, so
    // the later ones keep their index.
    while (!lines.isEmpty() && lines.front().isEmpty())
        lines.removeFirst();
    while (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    // Comes after splitting and trimming, so a line break produced inside an item neither divides
    // it nor gets trimmed away.
    for (QString& line : lines)
        line = LanguageText(line);
    return lines;
}

void SetComboItems(QComboBox& combo, const QStringList& texts)
{
    const QSignalBlocker blocker(&combo);
    // Noted first, because removing items can change the current index.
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
    // With three texts, a selected index 2 stays and 4 becomes -1.
    combo.setCurrentIndex(selected < count ? selected : -1);
}
