#include "gallery/GalleryPage.h"

#include "base/Errors.h"
#include "gallery/HtmlText.h"
#include "gallery/PictureColour.h"

#include <QDateTime>
#include <QLocale>
#include <QMap>
#include <QRegularExpression>
#include <cmath>

namespace {
QString Attr(const char* name, const QString& value)
{
    // The leading space lets calls be chained straight after a tag name. Both places are filled by
    // one arg call, so a value that itself holds "%1" is not filled again.
    return QStringLiteral(" %1=\"%2\"").arg(QLatin1String(name), HtmlEscape(value));
}

QString ColourStyle(const std::optional<quint32>& colour)
{
    // Made of six hex digits here: nothing of a file gets into CSS.
    return colour ? Attr("style", QStringLiteral("background-color:") + ColourText(*colour)) : QString();
}

// The <img> src for browsers without srcset: a middle width, enough for a cell.
int FallbackSrcWidth(const TRenditionPlan& plan)
{
    // The first width in the plan's order that reaches 640 is taken: 320, 480, 960 gives 960,
    // while 320, 480 has none and falls back to the largest.
    for (int width : plan.Widths)
        if (width >= 640)
            return width;
    return plan.LargestWidth();
}

// How a cell's picture loads, by the cell's place among all cells (albums first).
enum class TLoading { First, Eager, Lazy };

// The phone's first row comes first; the rest of the widest layout's first
// row comes at once too, without competing with it; everything else when the
// reader gets near it, and last: a browser that finds a lazy picture in view
// raises it to the first row's priority unless told otherwise, and then the
// phone's first picture shares a slow line with the whole screen.
TLoading LoadingAt(const TGalleryPageModel& model, size_t cell)
{
    // Cells count from 0. With 2 columns in the first step and 6 at most, cells 0 and 1 are First,
    // 2 to 5 Eager and the rest Lazy. The layout must have at least one step.
    if (cell < size_t(model.Layout.Steps.front().Columns))
        return TLoading::First;
    return cell < size_t(model.Layout.MostColumns()) ? TLoading::Eager : TLoading::Lazy;
}

QString LoadingAttributes(TLoading loading)
{
    switch (loading) {
    case TLoading::First: return Attr("fetchpriority", QStringLiteral("high"));
    // No attributes at all: the browser's defaults already load the picture at once, at normal
    // priority.
    case TLoading::Eager: return {};
    case TLoading::Lazy:
        return Attr("loading", QStringLiteral("lazy")) + Attr("decoding", QStringLiteral("async")) +
               Attr("fetchpriority", QStringLiteral("low"));
    }
    return {};
}

QString PictureElement(const TGalleryPageModel& model, const TPagePhoto& photo, const QString& alt, TLoading loading)
{
    const TRenditionPlan& plan = photo.Plan;
    const TRendition& largest = plan.Largest(plan.FallbackFormat());
    const QString sizes = GridSizes(model.Layout, QSize(largest.Width, largest.Height));
    QString html = QStringLiteral("<picture>");
    for (TGalleryFormat format : plan.Formats)
        if (format != plan.FallbackFormat())
            html += QStringLiteral("<source") + Attr("type", GalleryFormatMime(format)) +
                    Attr("srcset", plan.Srcset(format, photo.FolderUrl)) + Attr("sizes", sizes) + QStringLiteral(">");
    const TRendition& src = plan.Output(plan.FallbackFormat(), FallbackSrcWidth(plan));
    html += QStringLiteral("<img") + Attr("src", photo.FolderUrl + UrlPathSegment(src.FileName)) +
            Attr("srcset", plan.Srcset(plan.FallbackFormat(), photo.FolderUrl)) + Attr("sizes", sizes) +
            Attr("width", QString::number(largest.Width)) + Attr("height", QString::number(largest.Height)) +
            Attr("alt", alt);
    // A portrait covering its cell is cropped nearer its top, where heads are.
    if (largest.Height > largest.Width)
        html += Attr("class", QStringLiteral("tall"));
    return html + LoadingAttributes(loading) + QStringLiteral("></picture>");
}

QString CountText(const TPageTexts& texts, int count)
{
    // Zero takes the plural text as well.
    return count == 1 ? texts.OnePhoto : texts.ManyPhotos.arg(count);
}

QDateTime TakenTime(const QString& iso) { return QDateTime::fromString(iso, Qt::ISODate); }

QString TakenText(const TGalleryPageModel& model, const QString& iso)
{
    // An empty or unreadable time gives an invalid date and so an empty text, which callers take
    // as "no date known".
    const QDateTime taken = TakenTime(iso);
    if (!taken.isValid())
        return {};
    // The month's name follows the page's language, but the order of day, month and year is the
    // same in all of them.
    return QLocale(model.Texts.Lang).toString(taken.date(), QStringLiteral("d MMMM yyyy"));
}

QString Crumbs(const TGalleryPageModel& model)
{
    if (model.Crumbs.empty())
        return {};
    QString html =
        QStringLiteral("<nav class=\"crumbs\"") + Attr("aria-label", model.Texts.Breadcrumb) + QStringLiteral("><ol>");
    for (const TCrumb& crumb : model.Crumbs)
        html += QStringLiteral("<li><a") + Attr("href", crumb.PageUrl) + QStringLiteral(">") + HtmlEscape(crumb.Title) +
                QStringLiteral("</a></li>");
    // The page itself ends the trail, as plain text without a link; the model's crumbs hold only
    // the albums above it.
    return html + QStringLiteral("<li aria-current=\"page\">") + HtmlEscape(model.Title) + QStringLiteral("</li></ol></nav>");
}

QString ZipLink(const TGalleryPageModel& model)
{
    if (model.ZipFile.isEmpty())
        return {};
    const QString size = QLocale(model.Texts.Lang).formattedDataSize(model.ZipBytes, 1, QLocale::DataSizeSIFormat);
    const QString& words = model.Albums.empty() ? model.Texts.Download : model.Texts.DownloadPage;
    const QString text = words.arg(CountText(model.Texts, int(model.Photos.size())), size);
    return QStringLiteral("<p class=\"zip\"><a") + Attr("href", UrlPath(model.ZipFile)) +
           Attr("download", model.Title + QStringLiteral(".zip")) + QStringLiteral(">") + HtmlEscape(text) +
           QStringLiteral("</a></p>");
}

QString AlbumCell(const TGalleryPageModel& model, const TPageAlbum& album, TLoading loading)
{
    QString html = QStringLiteral("<li class=\"cell album\"><a") +
                   Attr("href", UrlPath(album.Folder) + QStringLiteral("/index.html")) +
                   (album.Cover ? ColourStyle(album.Cover->Colour) : QString()) + QStringLiteral(">");
    // The cover's alt text is empty because the album's name stands in the same link, and a screen
    // reader would otherwise announce two things for it. An album without a usable cover still
    // gets its cell and label.
    if (album.Cover && !album.Cover->Plan.IsEmpty())
        html += PictureElement(model, *album.Cover, QString(), loading);
    return html + QStringLiteral("<span class=\"label\"><span class=\"name\">") + HtmlEscape(album.Title) +
           QStringLiteral("</span> <span class=\"count\">") + HtmlEscape(CountText(model.Texts, album.Count)) +
           QStringLiteral("</span></span></a></li>\n");
}

QString Albums(const TGalleryPageModel& model)
{
    if (model.Albums.empty())
        return {};
    // The page's own ids hold a '_', which no photo's id (its slug) can.
    QString html = QStringLiteral("<section aria-labelledby=\"vg_albums\"><h2 id=\"vg_albums\">") + HtmlEscape(model.Texts.Albums) +
                   QStringLiteral("</h2>\n<ul class=\"grid\">\n");
    for (size_t i = 0; i < model.Albums.size(); ++i)
        html += AlbumCell(model, model.Albums[i], LoadingAt(model, i));
    return html + QStringLiteral("</ul></section>\n");
}

QString Figcaption(const TGalleryPageModel& model, const TPagePhoto& photo)
{
    const QString taken = TakenText(model, photo.Taken);
    if (photo.Caption.IsEmpty() && taken.isEmpty())
        return {};
    QString html = QStringLiteral("<figcaption>");
    // Each text takes its own direction (an Arabic title, an English date).
    // The photo's link already says the title (its alt), so readers skip it here.
    if (!photo.Caption.Title.isEmpty())
        html += QStringLiteral("<span class=\"title\" dir=\"auto\" aria-hidden=\"true\">") +
                HtmlEscape(photo.Caption.Title) + QStringLiteral("</span>");
    if (!photo.Caption.Description.isEmpty())
        html += QStringLiteral("<span class=\"desc\" dir=\"auto\">") + HtmlEscape(photo.Caption.Description) + QStringLiteral("</span>");
    if (!taken.isEmpty())
        html += QStringLiteral("<time") + Attr("datetime", TakenTime(photo.Taken).toString(Qt::ISODate)) +
                QStringLiteral(">") + HtmlEscape(taken) + QStringLiteral("</time>");
    return html + QStringLiteral("</figcaption>");
}

QString PhotoCell(const TGalleryPageModel& model, size_t index, TLoading loading)
{
    const TPagePhoto& photo = model.Photos[index];
    const TRendition& largest = photo.Plan.Largest(photo.Plan.FallbackFormat());
    // The link leads to the largest file in the fallback format, so a click shows the picture even
    // where no script runs. The id makes the cell the target of the photo's fragment.
    return QStringLiteral("<li class=\"cell\"") + Attr("id", photo.Id) + QStringLiteral("><figure><a") +
           Attr("href", photo.FolderUrl + UrlPathSegment(largest.FileName)) +
           ColourStyle(photo.Colour) + QStringLiteral(">") + PictureElement(model, photo, PhotoAlt(model, index), loading) + QStringLiteral("</a>") +
           Figcaption(model, photo) + QStringLiteral("</figure></li>\n");
}

// The viewer's buttons and message, which the script reads from the grid: the
// one script serves pages of every language.
QString ViewerWords(const TPageTexts& texts)
{
    return Attr("data-close", texts.Close) + Attr("data-zoom", texts.Zoom) + Attr("data-previous", texts.Previous) +
           Attr("data-next", texts.Next) + Attr("data-not-loaded", texts.NotLoaded);
}

QString Photos(const TGalleryPageModel& model)
{
    if (model.Photos.empty())
        return {};
    QString html = QStringLiteral("<section aria-labelledby=\"vg_photos\"><h2 id=\"vg_photos\"") +
                   (model.Albums.empty() ? QStringLiteral(" class=\"hidden\"") : QString()) + QStringLiteral(">") +
                   HtmlEscape(model.Texts.Photos) + QStringLiteral("</h2>\n<ul class=\"grid photos\"") +
                   ViewerWords(model.Texts) + QStringLiteral(">\n");
    for (size_t i = 0; i < model.Photos.size(); ++i)
        if (!model.Photos[i].Plan.IsEmpty())
            html += PhotoCell(model, i, LoadingAt(model, model.Albums.size() + i));
    return html + QStringLiteral("</ul></section>\n");
}

// The first cell's picture, in the preferred format, asked for from the head:
// it is what a phone shows largest first, and its request then starts beside
// the style sheet's instead of after it.
QString FirstPicturePreload(const TGalleryPageModel& model)
{
    const TPagePhoto* first = nullptr;
    // Only the very first cell counts. If the first album has no cover nothing is preloaded, even
    // when later cells have pictures.
    if (!model.Albums.empty())
        first = model.Albums.front().Cover ? &*model.Albums.front().Cover : nullptr;
    else if (!model.Photos.empty())
        first = &model.Photos.front();
    if (!first || first->Plan.IsEmpty())
        return {};
    const TRenditionPlan& plan = first->Plan;
    const TRendition& largest = plan.Largest(plan.FallbackFormat());
    // Type, srcset and sizes are made just as PictureElement makes them for its first source. If
    // they differed, the browser could choose another file there and load the picture twice. A
    // browser that does not know the type ignores the preload.
    const TGalleryFormat preferred = plan.Formats.front();
    return QStringLiteral("<link rel=\"preload\" as=\"image\"") + Attr("type", GalleryFormatMime(preferred)) +
           Attr("imagesrcset", plan.Srcset(preferred, first->FolderUrl)) +
           Attr("imagesizes", GridSizes(model.Layout, QSize(largest.Width, largest.Height))) +
           Attr("fetchpriority", QStringLiteral("high")) + QStringLiteral(">");
}

QString FillTemplate(const QString& pageTemplate, const QMap<QString, QString>& fields)
{
    // Only word characters may stand between the braces: "{{ title }}" with spaces is no field and
    // stays in the page as text.
    static const QRegularExpression field(QStringLiteral("\\{\\{(\\w+)\\}\\}"));
    QString page;
    qsizetype done = 0;
    for (auto it = field.globalMatch(pageTemplate); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const auto value = fields.constFind(match.captured(1));
        // Tests for a missing key, not an empty value: fields such as the crumbs or the zip link
        // are often empty, and that is no error.
        if (value == fields.constEnd())
            throw EInvalidOperation(QStringLiteral("Unknown field {{%1}} in the gallery page template").arg(match.captured(1)));
        // Done is where the last field ended, so this copies the template's text between two
        // fields unchanged.
        page += QStringView(pageTemplate).mid(done, match.capturedStart() - done);
        page += *value;
        done = match.capturedEnd();
    }
    page += QStringView(pageTemplate).mid(done);
    return page;
}
}  // namespace

QString PhotoAlt(const TGalleryPageModel& model, size_t index)
{
    const TPagePhoto& photo = model.Photos[index];
    if (const QString alt = photo.Caption.Alt(); !alt.isEmpty())
        return alt;
    const QString taken = TakenText(model, photo.Taken);
    // Readers count from 1, so index 0 is photo 1.
    const QString place = QString::number(index + 1);
    return taken.isEmpty() ? model.Texts.UntitledPhoto.arg(place) : model.Texts.UntitledPhotoOn.arg(place, taken);
}

// What a search engine shows under the title: the title and the photos in the
// album and below.
QString Description(const TGalleryPageModel& model)
{
    int count = int(model.Photos.size());
    // Each album's count already includes the albums below it, so adding the direct ones is
    // enough: 3 photos here and albums of 10 and 2 make 15.
    for (const TPageAlbum& album : model.Albums)
        count += album.Count;
    return model.Texts.Description.arg(model.Title, CountText(model.Texts, count));
}

// The window's and the tab's name: an album's is followed by the gallery's.
QString PageTitle(const TGalleryPageModel& model)
{
    return model.Crumbs.empty() ? model.Title : model.Title + QStringLiteral(" \u2013 ") + model.Crumbs.front().Title;
}

QByteArray RenderGalleryPage(const TGalleryPageModel& model, const QString& pageTemplate, const QString& style)
{
    const QMap<QString, QString> fields = {
        {QStringLiteral("style"), style},
        {QStringLiteral("lang"), HtmlEscape(model.Texts.Lang)},
        {QStringLiteral("title"), HtmlEscape(model.Title)},
        {QStringLiteral("pagetitle"), HtmlEscape(PageTitle(model))},
        {QStringLiteral("description"), HtmlEscape(Description(model))},
        {QStringLiteral("assets"), HtmlEscape(model.AssetsUrl)},
        {QStringLiteral("grid"), GridRules(model.Layout)},
        {QStringLiteral("preload"), FirstPicturePreload(model)},
        {QStringLiteral("crumbs"), Crumbs(model)},
        {QStringLiteral("zip"), ZipLink(model)},
        {QStringLiteral("albums"), Albums(model)},
        {QStringLiteral("photos"), Photos(model)},
    };
    return FillTemplate(pageTemplate, fields).toUtf8();
}
