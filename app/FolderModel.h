// The folder tree's model: the file system's folders, renamed in place, and
// a rename the file system refuses (a name taken, no permission) told to
// whoever listens, so that it is not undone without a word.
#pragma once

#include <QFileSystemModel>
#include <functional>

class TFolderModel final : public QFileSystemModel {
public:
    using QFileSystemModel::QFileSystemModel;

    // The folder's path and the name refused.
    std::function<void(const QString& path, const QString& name)> OnRenameRefused;

    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
};
