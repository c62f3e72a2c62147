#include "gallery/RenditionPlan.h"

#include "base/Errors.h"
#include "gallery/GalleryNames.h"
#include "gallery/HtmlText.h"

#include <QStringList>
#include <algorithm>
#include <limits>

namespace {
constexpr int kMaxWidth = 16384;
}

std::vector<int> DefaultGalleryWidths() { return {320, 400, 640, 1024, 1600, 2400}; }

std::vector<TGalleryFormat> DefaultGalleryFormats()
{
    return {TGalleryFormat::Avif, TGalleryFormat::Webp, TGalleryFormat::Jpeg};
}

std::vector<int> ParseGalleryWidths(const QString& list)
{
    std::vector<int> widths;
    // Splitting an empty text still gives one empty item, which fails toInt, so an empty list or a
    // stray comma raises too.
    for (const QString& item : list.split(QLatin1Char(','))) {
        bool ok = false;
        const int width = item.trimmed().toInt(&ok);
        if (!ok || width < 1 || width > kMaxWidth)
            throw EInvalidOperation(QStringLiteral("Invalid gallery width \"%1\" (1 to %2)").arg(item.trimmed(), QString::number(kMaxWidth)));
        widths.push_back(width);
    }
    return widths;
}

QString GalleryWidthsText(const std::vector<int>& widths)
{
    QStringList items;
    for (int width : widths)
        items << QString::number(width);
    return items.join(QLatin1Char(','));
}

int RenditionHeight(QSize upright, int width)
{
    if (width == upright.width())
        return upright.height();
    // Rounds to nearest in whole numbers by adding half the divisor: 6000 x 4000 at width 400
    // gives 3206000 / 12000 = 267. 64 bits keep the product from overflowing, and the max keeps a
    // very flat picture at least 1 pixel high.
    const qint64 scaled = (2 * qint64(width) * upright.height() + upright.width()) / (2 * qint64(upright.width()));
    return int(std::max<qint64>(1, scaled));
}

const TRendition& TRenditionPlan::Output(TGalleryFormat format, int width) const
{
    const auto it = std::find_if(Outputs.begin(), Outputs.end(),
                                 [&](const TRendition& r) { return r.Format == format && r.Width == width; });
    if (it == Outputs.end())
        throw EInvalidOperation(QStringLiteral("No %1 rendition %2 px wide").arg(GalleryFormatExtension(format)).arg(width));
    return *it;
}

QString TRenditionPlan::Srcset(TGalleryFormat format, const QString& folderUrl) const
{
    QStringList entries;
    for (const TRendition& output : Outputs)
        if (output.Format == format)
            // Joined, not arg(): an encoded name holds '%' and digits.
            entries << folderUrl + UrlPathSegment(output.FileName) + QLatin1Char(' ') + QString::number(output.Width) +
                           QLatin1Char('w');
    return entries.join(QStringLiteral(", "));
}

namespace {
// The widest a picture can be made with a height of no more than Top; at
// least one pixel.
int WidestWithin(QSize upright, int top)
{
    if (upright.height() <= top)
        return upright.width();
    int width = int(qint64(top) * upright.width() / upright.height());
    while (RenditionHeight(upright, width + 1) <= top)
        ++width;
    while (width > 1 && RenditionHeight(upright, width) > top)
        --width;
    return std::max(1, width);
}

std::vector<int> Sorted(std::vector<int> widths)
{
    std::sort(widths.begin(), widths.end());
    widths.erase(std::unique(widths.begin(), widths.end()), widths.end());
    return widths;
}

// The widest the top may be so that its height stays within the ladder's
// largest width, but never below the width under it, which a page's grid may
// show (a ladder of one width keeps it).
int TopWithin(QSize upright, const std::vector<int>& sorted)
{
    if (sorted.size() < 2)
        return upright.width();
    return std::max(WidestWithin(upright, sorted.back()), sorted[sorted.size() - 2]);
}

std::vector<int> Ladder(int widest, const std::vector<int>& wanted)
{
    std::vector<int> ladder;
    for (int width : wanted)
        if (width > 0 && width < widest)
            ladder.push_back(width);
    if (!wanted.empty() && wanted.back() >= widest)
        ladder.push_back(widest);
    return ladder;
}
}  // namespace

TRenditionPlan PlanRenditions(QSize upright, const TRenditionOptions& options, const QString& slug)
{
    TRenditionPlan plan;
    if (upright.isEmpty() || options.Formats.empty())
        return plan;
    const std::vector<int> wanted = Sorted(options.Widths);
    int widest = options.WithinTop ? std::min(upright.width(), TopWithin(upright, wanted)) : upright.width();
    // A picture too wide or tall for one of the formats tops its ladder with the largest they all take.
    int maxSide = std::numeric_limits<int>::max();
    for (TGalleryFormat format : options.Formats)
        maxSide = std::min(maxSide, GalleryFormatMaxSide(format));
    widest = std::min({widest, maxSide, WidestWithin(upright, maxSide)});
    plan.Widths = Ladder(widest, wanted);
    plan.Formats = options.Formats;
    for (TGalleryFormat format : plan.Formats)
        for (int width : plan.Widths)
            plan.Outputs.push_back({width, RenditionHeight(upright, width), format, RenditionFileName(slug, width, format)});
    if (plan.Outputs.empty())
        plan = {};
    return plan;
}
