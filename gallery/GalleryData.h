// The page's template, style, script, icon and viewer, shipped in
// data/gallery, and how they get into a gallery.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// "gallery" beside the program (the build tree), else <prefix>/share/vignar/gallery.
QString GalleryDataFolder();
// page.html of that folder; raises EFOpenError.
QString ReadPageTemplate(const QString& dataFolder);
// gallery.css of that folder, which each page carries in its head: a phone's
// first paint then waits for no second request. Raises EFOpenError.
QString ReadPageStyle(const QString& dataFolder);
// Every file the browser loads from the data folder, relative to it, sorted:
// all but the template and the style.
QStringList GalleryAssetFiles(const QString& dataFolder);
// Copies them below AssetsFolder, each only when its bytes differ; returns
// how many were written.
int InstallGalleryAssets(const QString& dataFolder, const QString& assetsFolder);
// Writes Data safely unless the file already holds exactly it, so that a run
// with nothing new leaves every file (and its time) as it was. True when written.
bool WriteIfChanged(const QString& fileName, const QByteArray& data);
