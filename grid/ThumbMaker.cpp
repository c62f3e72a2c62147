#include "grid/ThumbMaker.h"

#include "base/FilePaths.h"
#include "imaging/core/Bitmap.h"
#include "imaging/ops/PictureOps.h"
#include "imaging/core/Picture.h"
#include "imaging/load/PictureForBox.h"
#include "grid/SearchFiles.h"

#include <QApplication>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QIcon>
#include <QPainter>
#include <QSet>
#include <QPalette>

namespace {

constexpr int LargeIconSize = 32;

// The icon drawn at (0, 0) on the button face, as big as the icon's own image.
QImage IconCell(const QIcon& icon)
{
    const QImage picture = icon.isNull() ? QImage()
                                         : icon.pixmap(QSize(LargeIconSize, LargeIconSize), 1.0).toImage();
    const QSize size = picture.isNull() ? QSize(LargeIconSize, LargeIconSize) : picture.size();
    QImage cell(size, QImage::Format_RGB32);
    cell.fill(QApplication::palette().color(QPalette::Button));
    if (!picture.isNull()) {
        QPainter canvas(&cell);
        canvas.drawImage(0, 0, picture);
    }
    return cell.convertToFormat(QImage::Format_BGR888);
}

// Cheap enough to run over a folder of thousands of files on the GUI thread.
QString ExtensionKey(const TFile& file)
{
    const qsizetype dot = file.Name.lastIndexOf('.');
    return dot < 0 ? QString() : file.Name.mid(dot + 1).toLower();
}

TThumbResult IconResult(const QImage& cell)
{
    TThumbResult result;
    result.Image = cell;
    result.PicWidth = cell.width();
    result.PicHeight = cell.height();
    return result;
}

}  // namespace

QImage CellImage(TBitmap& thumb)
{
    if (!thumb.HasAlpha())
        thumb.SetPixelFormat(TPixelFormat::pf24bit);
    return thumb.Image();
}

std::optional<TThumbResult> DecodeIntoBox(const QString& fileName, int method, int boxWidth, int boxHeight,
                                          TLoadOptions options)
{
    options.BoxWidth = boxWidth;
    options.BoxHeight = boxHeight;
    options.KeepAlpha = true;  // the grid shows it over a checkerboard
    const TLoadedPicture loaded = LoadPictureForBox(fileName, options);
    TThumbResult result;
    result.PicWidth = loaded.FullSize.width();
    result.PicHeight = loaded.FullSize.height();
    result.JpegScale = loaded.JpegScale;
    TBitmap thumb;
    ResizeToBox(*loaded.Picture, thumb, boxWidth, boxHeight, method);
    result.Image = CellImage(thumb);
    result.Decoded = true;
    return result;
}

TIconImages::TIconImages()
{
    const QFileIconProvider provider;
    folderCell_ = IconCell(provider.icon(QAbstractFileIconProvider::Folder));
    fileCell_ = IconCell(provider.icon(QAbstractFileIconProvider::File));
}

void TIconImages::Prepare(const TFile& file)
{
    const QString key = ExtensionKey(file);
    {
        const std::lock_guard lock(mutex_);
        if (cells_.contains(key))
            return;
    }
    // A folder named like a picture must not lend the folder icon to the files.
    if (QFileInfo(file.FullName).isDir())
        return;
    const QImage cell = IconCell(QFileIconProvider().icon(QFileInfo(file.FullName)));
    const std::lock_guard lock(mutex_);
    cells_.insert(key, cell);
}

QImage TIconImages::Find(const TFile& file) const
{
    if (QFileInfo(file.FullName).isDir())
        return folderCell_;
    const QString key = ExtensionKey(file);
    const std::lock_guard lock(mutex_);
    return cells_.value(key, fileCell_);
}

TThumbResult MakeThumb(const TFile& file, int method, const TIconImages& icons, const TLoadOptions& options) noexcept
{
    return MakeThumb(file, icons,
                     [&] { return DecodeIntoBox(file.FullName, method, ThumbBoxWidth, ThumbBoxHeight, options); });
}

TThumbResult MakeThumb(const TFile& file, const TIconImages& icons,
                       const std::function<std::optional<TThumbResult>()>& make) noexcept
{
    QString damage;
    try {
        if (auto result = make())
            return *std::move(result);
    } catch (const EFOpenError& e) {
        // The name Qt decoded leads nowhere: say so rather than "no such file".
        damage = NameNotUtf8(file.FullName) ? QString::fromLatin1(NameNotUtf8Reason) : e.Message();
    } catch (const EImageError& e) {
        damage = e.Message();  // told in the cell's hint
    } catch (...) {
        // Anything else (out of memory): shown as its icon.
    }
    TThumbResult result = IconThumb(file, icons);
    result.Damage = damage;
    return result;
}

std::vector<TFile> OnePerExtension(const std::vector<TFile>& files)
{
    std::vector<TFile> samples;
    QSet<QString> seen;
    // A folder named like a picture must not stand for its extension.
    for (const TFile& file : files)
        if (!(file.Attr & faDirectory) && !seen.contains(ExtensionKey(file))) {
            seen.insert(ExtensionKey(file));
            samples.push_back(file);
        }
    return samples;
}

TThumbResult IconThumb(const TFile& file, const TIconImages& icons) noexcept
{
    try {
        return IconResult(icons.Find(file));
    } catch (...) {
        return {};
    }
}
