/*
 * Builds a batch item from a path alone, leaving SubFolder empty so that its output goes straight
 * into the destination.
 */
#include "batch/BatchTypes.h"

#include <QFileInfo>

TBatchItem ItemForFile(const QString& fullName)
{
    const QString name = QFileInfo(fullName).fileName();
    return {fullName, name, name, {}};
}
