// The logo of the web photo gallery that the batch dialog advertises, and the
// address it opens.
#pragma once

#include <QPixmap>
#include <QString>
#include <QUrl>

inline constexpr int LogoWidth = 200, LogoHeight = 40;

// A 200 x 40 picture: a small framed photo and Text (the words "web gallery").
QPixmap GalleryLogo(const QString& text);
// Section "Links", key "GalleryUrl" of the settings file, or the default address.
QString GalleryUrl(const QString& iniFileName);
// Only web addresses are handed to the browser: a settings file must not make
// the logo start a program or open a local file.
bool IsWebUrl(const QUrl& url);
