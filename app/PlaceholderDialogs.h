// The secondary windows, as far as the program needs them so far: dialogs
// known by their object names, created after the main window.
#pragma once

#include <QDialog>
#include <QString>

// A dialog owned by Parent with the given object name.
QDialog* CreateNamedDialog(const QString& objectName, QWidget* parent);
