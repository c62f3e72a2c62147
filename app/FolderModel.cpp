/*
 * Lets the base model try the rename first, then reports a failure.
 */
#include "app/FolderModel.h"

bool TFolderModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    const QString name = value.toString();
    const bool renamed = QFileSystemModel::setData(index, value, role);
    // An editor closed with the name unchanged is no refusal.
    if (!renamed && role == Qt::EditRole && index.isValid() && name != fileName(index) && OnRenameRefused)
        OnRenameRefused(filePath(index), name);
    return renamed;
}
