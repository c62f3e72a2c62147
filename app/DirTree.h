// The folder tree's view: typing selects the next folder whose name begins
// like the typed text, compared over the shorter of the two; the folder
// column is as wide as its widest row shown, and at least as the view, so a
// deep folder's name is never squeezed out by its indent (the tree scrolls
// sideways instead).
#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QTreeView>

// Less than, equal to or greater than zero, like a comparison: the first
// min(typed, name) characters, case ignored, by the user's locale.
int CompareTypedName(const QString& typed, const QString& name);

class TDirTree : public QTreeView {
public:
    explicit TDirTree(QWidget* parent = nullptr);
    void keyboardSearch(const QString& search) override;
    void setModel(QAbstractItemModel* model) override;
    // Also scrolls sideways the least that shows the row's name (and its
    // branch mark when there is room).
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // The first shown row from Start on (wrapping) whose name matches Typed.
    QModelIndex FindShownRow(const QModelIndex& start, const QString& typed) const;

    QString typed_;
    QElapsedTimer lastKey_;
};
