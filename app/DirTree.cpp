#include "app/DirTree.h"

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <algorithm>

int CompareTypedName(const QString& typed, const QString& name)
{
    const qsizetype count = std::min(typed.size(), name.size());
    const int order = QString::localeAwareCompare(typed.left(count).toLower(), name.left(count).toLower());
    return (order > 0) - (order < 0);
}

TDirTree::TDirTree(QWidget* parent) : QTreeView(parent)
{
    // Stretched to the view, the column left a deep row's name no room after
    // its indent: only the indent showed highlighted.
    header()->setStretchLastSection(false);
}

void TDirTree::setModel(QAbstractItemModel* model)
{
    QTreeView::setModel(model);
    if (header()->count() > 0)
        header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
}

void TDirTree::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    QTreeView::scrollTo(index, hint);
    if (!index.isValid())
        return;
    // The rectangle of column 0 begins after the indent.
    const QRect label = visualRect(index);
    const int right = label.left() + std::min(sizeHintForIndex(index).width(), label.width());
    const int start = label.left() - indentation();
    int shift = 0;
    if (right > viewport()->width())
        shift = std::min(right - viewport()->width(), start);
    else if (start < 0)
        shift = start;
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() + shift);
}

void TDirTree::resizeEvent(QResizeEvent* event)
{
    QTreeView::resizeEvent(event);
    // A shallow tree's rows are highlighted across the whole view.
    header()->setMinimumSectionSize(viewport()->width());
}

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
