/*
 * Builds empty dialogs, all titled alike and told apart by object name.
 */
#include "PlaceholderDialogs.h"

QDialog* CreateNamedDialog(const QString& objectName, QWidget* parent)
{
    auto* dialog = new QDialog(parent);
    dialog->setObjectName(objectName);
    dialog->setWindowTitle("Vignar");
    return dialog;
}
