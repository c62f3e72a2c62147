#include "gallery/GalleryRenditions.h"

#include "base/Errors.h"
#include "base/SafeWrite.h"
#include "gallery/PictureColour.h"
#include "gallery/PictureFacts.h"
#include "imaging/core/Bitmap.h"
#include "imaging/formats/PictureFactory.h"
#include "imaging/load/PictureForBox.h"
#include "imaging/metadata/ExifThumb.h"
#include "imaging/ops/PictureOps.h"
#include "imaging/resample/Resample.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <mutex>

namespace {

ImageKind KindOf(TGalleryFormat format)
{
    switch (format) {
    case TGalleryFormat::Avif: return ikAvif;
    case TGalleryFormat::Webp: return ikWebp;
    case TGalleryFormat::Jpeg: return ikJpeg;
    case TGalleryFormat::Png: return ikPng;
    }
    return ikUnknown;
}

TLoadOptions LoadFor(const TGalleryPictureOptions& options, int largestWidth)
{
    TLoadOptions load;
    // Covering the width is all that counts: the height of the box is a pixel.
    load.BoxWidth = largestWidth;
    load.BoxHeight = largestWidth > 0 ? 1 : 0;
    load.AutoRotate = options.AutoRotate;
    load.ConvertToSrgb = !options.Save.KeepProfile;
    load.KeepAlpha = true;
    load.ReadMetadata = true;
    return load;
}

// The steps that take tens of megabytes each (a photo's whole decode and its
// scaling, an AV1 encoder on a large width) run one at a time: the other
// workers meanwhile do the rest, most of the time, and a run's memory stays
// about that of one such step whatever -j.
std::mutex& HeavyStep()
{
    static std::mutex step;
    return step;
}
// From a landscape's 1600 and a portrait's 1024 (1.4 MP) up: two such AV1
// encoders at once were a tenth of a portrait gallery's peak memory.
constexpr qint64 HeavyAv1Pixels = 1200 * 1000;

// The largest width the picture will be made at: a JPEG's head tells its
// upright size, and a portrait's top is held to the ladder's top height.
int LargestPlanned(const QString& sourceFile, const TGalleryPictureOptions& options)
{
    const std::vector<int>& widths = options.Renditions.Widths;
    const int largest = widths.empty() ? 0 : *std::max_element(widths.begin(), widths.end());
    if (!options.AutoRotate || !options.Renditions.WithinTop)
        return largest;
    const QSize upright = JpegUprightSize(sourceFile);
    const int planned = upright.isEmpty() ? 0 : PlanRenditions(upright, options.Renditions, {}).LargestWidth();
    return planned > 0 ? planned : largest;
}

// The source decoded once, with the plan of its files: reduced where the
// ladder allows, whole when a reduced decode came out narrower than the plan's
// top (a reader that cannot reduce by the upright width, a head that told
// another size than the decoder found).
TLoadedPicture DecodeOnce(const QString& sourceFile, const TGalleryPictureOptions& options, const QString& slug,
                          TRenditionPlan& plan)
{
    TLoadedPicture loaded = LoadPictureForBox(sourceFile, LoadFor(options, LargestPlanned(sourceFile, options)));
    plan = PlanRenditions(loaded.FullSize, options.Renditions, slug);
    if (loaded.Picture->Width() < plan.LargestWidth())
        loaded = LoadPictureForBox(sourceFile, LoadFor(options, 0));
    return loaded;
}

// Each width from the decode itself, never from a smaller rendition, its
// pixel centres on the source's (as browsers and image tools scale) and its
// levels rounded, in the plan's order (ascending). Made largest first: the
// scaler's intermediate for the largest width, the biggest, then comes before
// the other widths exist.
std::vector<TBitmap> ScaledWidths(std::unique_ptr<TBitmap> decoded, const std::vector<int>& widths, QSize upright)
{
    std::vector<TBitmap> scaled(widths.size());
    for (std::size_t i = widths.size(); i-- > 0;) {
        const int width = widths[i];
        const int height = RenditionHeight(upright, width);
        if (decoded->Width() == width && decoded->Height() == height)
            scaled[i].SetImage(decoded->Image());
        else
            scaled[i].SetImage(ResampleImage(decoded->Image(), width, height, fkLanczos3, 0.0f, ResamplePath::Fast,
                                             ResampleGeometry::Centres, ResampleRounding::Nearest));
    }
    return scaled;
}

// The plan's formats with AVIF last: a width's last encoding is handed its
// pixels, and the AV1 encoder, which takes the most memory, is the one that
// can free them before it starts.
std::vector<TGalleryFormat> EncodingOrder(std::vector<TGalleryFormat> formats)
{
    std::stable_partition(formats.begin(), formats.end(),
                          [](TGalleryFormat format) { return format != TGalleryFormat::Avif; });
    return formats;
}

// "6:5,6,6q": the speeds of small, middle and large widths, when they differ,
// and the quick partition search of photos.
QString AvifSearchKey(int speed)
{
    const int small = GalleryAvifSpeedFor(speed, QSize(1, 1)), large = GalleryAvifSpeedFor(speed, QSize(4000, 3000));
    const QString speeds = small == speed && large == speed
                               ? QString::number(speed)
                               : QStringLiteral("%1:%2,%1,%3").arg(speed).arg(small).arg(large);
    return speeds + QLatin1Char('q');
}

// Last: the width's last encoding, handed its pixels (Pixels is empty after).
void Encode(TBitmap& pixels, TGalleryFormat format, const TGalleryPictureOptions& options,
            const TPictureMetadata& metadata, const QString& path, bool last)
{
    const QSize size(pixels.Width(), pixels.Height());
    const auto picture = CreatePicture(KindOf(format));
    picture->Assign(&pixels);
    if (last)
        pixels.ReleasePixels();
    TSaveOptions save = options.Save;
    save.AvifSpeed = GalleryAvifSpeedFor(save.AvifSpeed, size);
    save.JpgOptimize = true;  // a web page's JPEGs: about 6% fewer bytes for the same pixels
    save.AvifSearch = GalleryAv1Search;
    ApplySaveOptions(*picture, save);
    picture->SetMetadata(MetadataToWrite(metadata, options.Save.MetadataRules()));
    if (last)
        picture->SaveToFileAndEmpty(path);
    else
        picture->SaveToFile(path);
}
// The fields of a picture's key, "widths=320,640;formats=avif,jpg;...".
const QLatin1String WidthsField("widths="), FormatsField("formats="), WithinTopField("within=top"),
    MetaField("meta=");
// A format's own settings: "jpeg=82p", "png=0", "webp=81", "avif=60/6q".
const std::pair<QLatin1String, TGalleryFormat> EncoderFields[] = {{QLatin1String("jpeg="), TGalleryFormat::Jpeg},
                                                                  {QLatin1String("png="), TGalleryFormat::Png},
                                                                  {QLatin1String("webp="), TGalleryFormat::Webp},
                                                                  {QLatin1String("avif="), TGalleryFormat::Avif}};

QString EncoderField(TGalleryFormat format)
{
    for (const auto& [prefix, fieldFormat] : EncoderFields)
        if (fieldFormat == format)
            return prefix;
    return {};
}

std::optional<TGalleryFormat> EncoderOf(const QString& field)
{
    for (const auto& [prefix, format] : EncoderFields)
        if (field.startsWith(prefix))
            return format;
    return std::nullopt;
}

bool IsLadderField(const QString& field)
{
    return field.startsWith(WidthsField) || field.startsWith(FormatsField) || field == WithinTopField;
}

}  // namespace

int GalleryAvifSpeedFor(int speed, QSize size)
{
    const qint64 area = qint64(size.width()) * size.height();
    constexpr qint64 SmallPixels = 600 * 1000, LargePixels = 3000 * 1000;
    if (area < SmallPixels && speed >= 6 && speed <= 8)
        return speed - 1;
    if (area >= LargePixels && speed >= 7 && speed <= 8)
        return 9;
    return speed;
}

QString TGalleryPictureOptions::Key() const
{
    const TSaveOptions& s = Save;
    const auto& formats = Renditions.Formats;
    const auto has = [&](TGalleryFormat format) { return std::find(formats.begin(), formats.end(), format) != formats.end(); };
    // An encoder's settings count only where its format is made: a JPEG
    // quality changed never makes the AVIF files again. PNG's stands in every
    // key, as it always did, so that existing galleries are not all remade.
    QString key = WidthsField + GalleryWidthsText(Renditions.Widths) + QLatin1Char(';') + FormatsField +
                  GalleryFormatsText(formats) + QLatin1Char(';');
    // Keys written before it have no such field: their files stand as planned then.
    if (Renditions.WithinTop)
        key += WithinTopField + QLatin1Char(';');
    if (has(TGalleryFormat::Jpeg))
        key += EncoderField(TGalleryFormat::Jpeg) + QStringLiteral("%1%2;").arg(s.JpgQuality).arg(s.JpgPEncoding ? "p" : "");
    key += EncoderField(TGalleryFormat::Png) + QStringLiteral("%1;").arg(s.PNGEntrlaced ? 1 : 0);
    if (has(TGalleryFormat::Webp))
        key += EncoderField(TGalleryFormat::Webp) + QStringLiteral("%1%2;").arg(s.WebpQuality).arg(s.WebpLossless ? "l" : "");
    if (has(TGalleryFormat::Avif))
        key += EncoderField(TGalleryFormat::Avif) + QStringLiteral("%1/%2;").arg(s.AvifQuality).arg(AvifSearchKey(s.AvifSpeed));
    // The location is kept only where all the metadata is (the download's
    // originals are not these files).
    const bool keepsLocation = s.KeepLocation && s.Metadata == TMetadataChoice::All;
    return key + MetaField + QStringLiteral("%1%2%3;rotate=%4")
                     .arg(int(s.Metadata))
                     .arg(keepsLocation ? "g" : "")
                     .arg(s.KeepProfile ? "i" : "")
                     .arg(AutoRotate ? 1 : 0);
}

bool KeySettingsBesideTheLadderAreIn(const QString& key, const QString& recorded)
{
    const QStringList recordedFields = recorded.split(QLatin1Char(';'));
    const QStringList fields = key.split(QLatin1Char(';'));
    return std::all_of(fields.begin(), fields.end(),
                       [&](const QString& field) { return IsLadderField(field) || recordedFields.contains(field); });
}

std::optional<std::vector<TGalleryFormat>> FormatsReencodedBetween(const QString& key, const QString& recorded)
{
    // Keys written before the location counted only with all metadata carry
    // it beside less ("meta=0g"): those files are the same.
    const QString allMetadata = MetaField + QString::number(int(TMetadataChoice::All));
    const auto fieldsOf = [&](const QString& text) {
        QStringList fields = text.split(QLatin1Char(';'));
        for (QString& field : fields)
            if (field.startsWith(MetaField) && !field.startsWith(allMetadata))
                field.remove(QLatin1Char('g'));
        return fields;
    };
    const QStringList fields = fieldsOf(key), recordedFields = fieldsOf(recorded);
    const auto othersIn = [&](const QStringList& these, const QStringList& those) {
        return std::all_of(these.begin(), these.end(),
                           [&](const QString& field) { return EncoderOf(field) || those.contains(field); });
    };
    if (!othersIn(fields, recordedFields) || !othersIn(recordedFields, fields))
        return std::nullopt;
    const std::vector<TGalleryFormat> formats = RenditionOptionsOfKey(key, {}).Formats;
    std::vector<TGalleryFormat> changed;
    for (const QString& field : fields)
        if (const auto format = EncoderOf(field);
            format && std::find(formats.begin(), formats.end(), *format) != formats.end() && !recordedFields.contains(field))
            changed.push_back(*format);
    return changed;
}

TRenditionOptions RenditionOptionsOfKey(const QString& key, const TRenditionOptions& otherwise)
{
    TRenditionOptions options = otherwise;
    const QStringList fields = key.split(QLatin1Char(';'));
    if (std::any_of(fields.begin(), fields.end(), [](const QString& field) { return field.startsWith(WidthsField); }))
        options.WithinTop = fields.contains(WithinTopField);
    for (const QString& field : fields) {
        try {
            if (field.startsWith(WidthsField))
                options.Widths = ParseGalleryWidths(field.mid(WidthsField.size()));
            else if (field.startsWith(FormatsField))
                options.Formats = ParseGalleryFormats(field.mid(FormatsField.size()));
        } catch (const EImageError&) {
            // A key of no known form says nothing of that field.
        }
    }
    return options;
}

TRenditions MakeRenditions(const QString& sourceFile, const QString& slug, const TGalleryPictureOptions& options,
                           const QString& folder, const std::vector<TGalleryFormat>& only)
{
    TRenditions result;
    std::vector<TBitmap> scaled;
    TPictureMetadata metadata;
    {
        const std::lock_guard lock(HeavyStep());
        TLoadedPicture loaded = DecodeOnce(sourceFile, options, slug, result.Plan);
        result.Upright = loaded.FullSize;
        result.Caption = MakeCaption(CaptionSourcesOf(loaded.Metadata));
        result.Taken = DateTakenOf(loaded.Metadata);
        result.JpegScale = loaded.JpegScale;
        metadata = loaded.Metadata;
        scaled = ScaledWidths(std::move(loaded.Picture), result.Plan.Widths, loaded.FullSize);
    }
    // The smallest gives the cell's colour.
    if (!scaled.empty())
        result.Colour = DominantColour(scaled.front().Image());
    // Smallest first, each let go once written: the largest, whose encoding
    // takes the most memory, is then the only one left.
    std::vector<TGalleryFormat> formats = EncodingOrder(result.Plan.Formats);
    if (!only.empty())
        std::erase_if(formats, [&](TGalleryFormat format) { return std::find(only.begin(), only.end(), format) == only.end(); });
    // Files written where there was none, taken away again when a later one
    // fails: no manifest would ever list them. Files there before stay, for
    // the record that lists them.
    QStringList created;
    QDir().mkpath(folder);
    try {
        for (std::size_t i = 0; i < scaled.size(); ++i) {
            const int width = result.Plan.Widths[i];
            const qint64 area = qint64(width) * scaled[i].Height();
            for (std::size_t f = 0; f < formats.size(); ++f) {
                std::unique_lock<std::mutex> heavy(HeavyStep(), std::defer_lock);
                if (formats[f] == TGalleryFormat::Avif && area >= HeavyAv1Pixels)
                    heavy.lock();
                const QString file = folder + QLatin1Char('/') + result.Plan.Output(formats[f], width).FileName;
                const bool existed = QFileInfo::exists(file);
                Encode(scaled[i], formats[f], options, metadata, file, f + 1 == formats.size());
                if (!existed)
                    created << file;
            }
        }
    } catch (...) {
        for (const QString& file : created)
            QFile::remove(file);
        throw;
    }
    for (const TRendition& output : result.Plan.Outputs)
        result.Files << output.FileName;
    return result;
}
