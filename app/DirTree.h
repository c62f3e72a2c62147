// The folder tree's view: typing selects the next folder whose name begins
// like the typed text, compared over the shorter of the two.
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

private:
    // The first shown row from Start on (wrapping) whose name matches Typed.
    QModelIndex FindShownRow(const QModelIndex& start, const QString& typed) const;

    QString typed_;
    QElapsedTimer lastKey_;
};
