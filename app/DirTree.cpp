#include "app/DirTree.h"

#include <QApplication>

int CompareTypedName(const QString& typed, const QString& name)
{
    const qsizetype count = std::min(typed.size(), name.size());
    const int order = QString::localeAwareCompare(typed.left(count).toLower(), name.left(count).toLower());
    return (order > 0) - (order < 0);
}

TDirTree::TDirTree(QWidget* parent) : QTreeView(parent) {}

void TDirTree::keyboardSearch(const QString& search)
{
    if (search.isEmpty() || !model())
        return;
    const bool goOn = lastKey_.isValid() && lastKey_.elapsed() <= QApplication::keyboardInputInterval();
    typed_ = goOn ? typed_ + search : search;
    lastKey_.start();
    QModelIndex start = currentIndex().isValid() ? currentIndex() : model()->index(0, 0, rootIndex());
    // A new search looks from the next row on, a growing one keeps the current row.
    if (!goOn && currentIndex().isValid())
        start = indexBelow(start).isValid() ? indexBelow(start) : model()->index(0, 0, rootIndex());
    const QModelIndex found = FindShownRow(start, typed_);
    if (found.isValid())
        setCurrentIndex(found);
}

QModelIndex TDirTree::FindShownRow(const QModelIndex& start, const QString& typed) const
{
    QModelIndex row = start;
    while (row.isValid()) {
        if (CompareTypedName(typed, row.data().toString()) == 0)
            return row;
        row = indexBelow(row);
        if (!row.isValid())
            row = model()->index(0, 0, rootIndex());
        if (row == start)
            break;
    }
    return {};
}
