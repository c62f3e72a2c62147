// The files of one picture: decoded once, at the smallest reduction that still
// covers its largest planned width, then every width in every format made
// from that one decode.
#pragma once

#include "gallery/Captions.h"
#include "gallery/RenditionPlan.h"
#include "imaging/formats/SaveOptions.h"

#include <QSize>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// A gallery is for the web: a JPEG quality of 100 would only make it heavy.
constexpr int GalleryJpegQuality = 82;
// WebP at 81 writes 0.57 x the bytes of JPEG at 82 for an SSIM lower by
// 0.003 (30 photos, the default ladder).
constexpr int GalleryWebpQuality = 81;
// AV1 for photos: speed 6 with a quick partition search (see TAv1Search)
// writes the bytes and SSIM of plain speed 6 within a few ten-thousandths, in
// the time of speed 7, which loses ten times more SSIM.
constexpr int GalleryAvifSpeed = 6;
// Photos need no screenshot tools; a run keeps the cores busy with pictures,
// and 2 threads write the files of 4 in less processor time.
constexpr TAv1Search GalleryAv1Search{false, true, 2};

// The AV1 speed for one width. At 6 to 8, one step slower under 0.6
// megapixels, where that costs little time (a twentieth of a ladder's pixels)
// and gains the most SSIM. At 7 and 8, 9 from 3 megapixels (the top widths,
// over half of a ladder's pixels), where 9 writes no more bytes than 8 for an
// SSIM lower by a few ten-thousandths, in half its time. Other speeds hold for
// every width.
int GalleryAvifSpeedFor(int speed, QSize size);

// Everything that shapes a picture's files; Key() is what a manifest records,
// so that a change of any of them makes the picture's files again (of one
// format only, when only its encoder's settings changed).
struct TGalleryPictureOptions {
    TRenditionOptions Renditions;
    TSaveOptions Save;  // qualities, metadata kept, colour profile
    bool AutoRotate = true;

    QString Key() const;
};

// The widths and formats a recorded Key() was made with, and whether its
// heights stay within the ladder's top (not in keys written before that
// bound), so that a page names the files a picture has, whatever the options
// of the run writing the page; Otherwise where the key does not say.
TRenditionOptions RenditionOptionsOfKey(const QString& key, const TRenditionOptions& otherwise);
// True when every setting Key() holds beside its ladder (the encoders',
// metadata, rotation) is in Recorded as it is: files made then
// are the files these settings would make, for the widths and formats both have.
bool KeySettingsBesideTheLadderAreIn(const QString& key, const QString& recorded);
// The formats of Key whose encoder settings differ in Recorded, when nothing
// else does (the same ladder, metadata and rotation): the files of its other
// formats are the files Key would make. Nothing when anything else differs.
std::optional<std::vector<TGalleryFormat>> FormatsReencodedBetween(const QString& key, const QString& recorded);

struct TRenditions {
    QSize Upright;  // the whole source's size as shown
    TRenditionPlan Plan;
    QStringList Files;  // the names written, in the plan's order
    quint32 Colour = 0;  // 0xRRGGBB
    TCaption Caption;
    QString Taken;  // ISO 8601, empty when unknown
    int JpegScale = 0;  // the JPEG reduction of the one decode (3 = 1/8 ... 0 = none or not a JPEG)
};

// Writes every planned output of SourceFile into Folder (made once the
// picture is decoded, so that one that cannot be read leaves no folder), each
// through a temporary file, so a failure leaves no half file. Raises as
// LoadPictureForBox does (EFOpenError, EReadError, EDamagedPicture) and
// EFCreateError when a file cannot be written.
// Only: the formats to write, every planned one when empty (the others'
// files are there already).
TRenditions MakeRenditions(const QString& sourceFile, const QString& slug, const TGalleryPictureOptions& options,
                           const QString& folder, const std::vector<TGalleryFormat>& only = {});
