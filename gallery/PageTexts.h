// The words a gallery page says by itself, around the titles and captions the
// user gave, in the page's language.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

struct TPageTexts {
    QString Lang = QStringLiteral("en");  // <html lang>, and the language of dates and sizes
    QString Albums = QStringLiteral("Albums");
    QString Photos = QStringLiteral("Photos");
    QString OnePhoto = QStringLiteral("1 photo");
    QString ManyPhotos = QStringLiteral("%1 photos");
    QString Download = QStringLiteral("Download all (%1, %2)");
    // On a page that also leads to albums, whose photos the download leaves out.
    QString DownloadPage = QStringLiteral("Download this page's photos (%1, %2)");
    QString UntitledPhoto = QStringLiteral("Photo %1");  // alt of a photo without caption: its place in the album
    QString UntitledPhotoOn = QStringLiteral("Photo %1, %2");  // ... with the date it was taken
    QString Description = QStringLiteral("%1: %2");  // the page's title, then its photos' count
    QString Breadcrumb = QStringLiteral("Breadcrumb");  // the name of the albums-above list, for screen readers
    // The viewer's buttons and its message for a picture that does not load.
    QString Close = QStringLiteral("Close");
    QString Zoom = QStringLiteral("Zoom");
    QString Previous = QStringLiteral("Previous");
    QString Next = QStringLiteral("Next");
    QString NotLoaded = QStringLiteral("The picture cannot be loaded");
};

// The languages pages can be written in, as --lang takes them: "en fr".
QStringList PageLanguages();

// The texts of a language: "fr", "fr_FR" and "fr-CA" are French. None for a
// language without texts.
std::optional<TPageTexts> PageTextsFor(const QString& lang);
