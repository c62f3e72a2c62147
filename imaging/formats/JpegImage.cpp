/*
 * Holds a JPEG as compressed bytes, or as the name of its file, and makes bitmap pixels from it on
 * demand. A load clears decoded_ and reads the header through LoadJpeg, which sizes the bitmap.
 * Drawing, encoding and handing over to another kind of picture first go through DecodeIfNeeded,
 * which runs LoadJpeg again with decoding on unless decoded_ is set. Encoding goes the other way,
 * from the bitmap's pixels back into Data.
 */
#include "imaging/formats/JpegImage.h"

#include "imaging/core/Bitmap.h"
#include "imaging/formats/JpegCodec.h"
#include "base/SafeWrite.h"
#include "imaging/formats/SaveOptions.h"

#include <QIODevice>
#include <QPainter>

// Adding 2^s - 1 before the shift rounds up: 17 at s = 3 gives 24 >> 3 = 3.
int ScaledSize(int n, int s)
{
    switch (s) {
    case 1: return (n + 1) >> 1;
    case 2: return (n + 3) >> 2;
    case 3: return (n + 7) >> 3;
    default: return n;
    }
}

int DibRowBytes(int width, int channels)
{
    // Clearing the two low bits after adding 3 rounds up: 5 pixels of 3 channels take 15 bytes, so
    // the row is 16 and its padding 1.
    return (width * channels + 3) & ~3;
}

int DibPadBytes(int width, int channels)
{
    return DibRowBytes(width, channels) - width * channels;
}

int ChooseJpegScale(int width, int height, int boxWidth, int boxHeight)
{
    // Tries the strongest reduction first. For 4000 x 3000 and a box of 1000 x 750, 1/8 gives 500
    // x 375, too small, and 1/4 fits exactly, so 2 is returned. The division rounds down where
    // ScaledSize rounds up, so the decoded size is never below the one tested.
    for (int scale = 3; scale >= 1; --scale) {
        const int factor = 1 << scale;
        if (width / factor >= boxWidth && height / factor >= boxHeight)
            return scale;
    }
    return 0;
}

TIJpeg::TIJpeg() : bitmap_(std::make_unique<TBitmap>()) {}

TIJpeg::~TIJpeg() = default;

int TIJpeg::Width() const
{
    return bitmap_ ? bitmap_->Width() : -1;
}

int TIJpeg::Height() const
{
    return bitmap_ ? bitmap_->Height() : -1;
}

void TIJpeg::SetWidth(int width)
{
    // Changes the bitmap only; the next header read sets the size from the JPEG again.
    if (bitmap_)
        bitmap_->SetSize(width, bitmap_->Height());
}

void TIJpeg::SetHeight(int height)
{
    if (bitmap_)
        bitmap_->SetSize(bitmap_->Width(), height);
}

TBitmap& TIJpeg::EnsureBitmap()
{
    // Assign(nullptr) drops the bitmap, so a later load or assignment has to make a new one.
    if (!bitmap_)
        bitmap_ = std::make_unique<TBitmap>();
    return *bitmap_;
}

void TIJpeg::LoadFromFile(const QString& fileName)
{
    try {
        if (ReadOnDecode) {
            CheckReadable(fileName);
            Data.clear();
        } else {
            Data = ReadWholeFile(fileName);
        }
    } catch (const EImageError& e) {
        throw EInvalidOperation("Cannot open the Jpeg file " + fileName + " : " + e.Message());
    }
    sourceFile_ = ReadOnDecode ? fileName : QString();
    decoded_ = false;
    LoadJpeg(DecodeOnLoad);
}

JpegSource TIJpeg::Source() const
{
    // Points at Data rather than copying it, so the result must not outlive this object.
    return JpegSource{&Data, sourceFile_};
}

void TIJpeg::LoadFromStream(QIODevice& stream)
{
    try {
        // Takes what lies between the stream's current position and its end.
        Data = stream.read(stream.size() - stream.pos());
        sourceFile_.clear();
        decoded_ = false;
        LoadJpeg(DecodeOnLoad);
    } catch (const EImageError& e) {
        throw EInvalidOperation("Cannot open the Jpeg stream : " + e.Message());
    }
}

void TIJpeg::LoadJpeg(bool decode)
{
    JpegHeader header;
    if (!ReadHeader(header)) {
        // Read again from its file, the picture had a header at load: the file
        // has gone or changed since, and there is nothing sound to show.
        if (decode && !sourceFile_.isEmpty())
            throw EReadError("Error reading JPEG");
        return;
    }
    if (decode)
        DecodeImage();
}

bool TIJpeg::ReadHeader(JpegHeader& header)
{
    if (!JpegReadHeader(Source(), header))
        return false;
    // Refused here, before anything is decoded, rather than at the first draw.
    CheckPictureSize(header.Width, header.Height);
    Comment = header.Comment;
    // Width and Height are right from here on, before any pixel is decoded: 4000 x 3000 at scale 3
    // reports 500 x 375.
    EnsureBitmap().SetSize(ScaledSize(header.Width, scale_), ScaledSize(header.Height, scale_));
    return true;
}

void TIJpeg::DecodeImage()
{
    // A scale above 3 decodes at full size, matching the default case of ScaledSize.
    EnsureBitmap().SetImage(JpegDecode(Source(), scale_ <= 3 ? scale_ : 0));
    decoded_ = true;
}

void TIJpeg::DecodeIfNeeded()
{
    // The header is read again too, so a scale set since the load reaches both the bitmap's size
    // and the decode.
    if (!decoded_)
        LoadJpeg(true);
}

void TIJpeg::FreeIfAsked()
{
    if (freeAfterDraw_) {
        if (bitmap_)
            bitmap_->ReleasePixels();
        // Makes the next use decode again from Source().
        decoded_ = false;
    }
}

void TIJpeg::Draw(QPainter& canvas, const QRect& rect)
{
    DecodeIfNeeded();
    if (bitmap_)
        bitmap_->Draw(canvas, rect);
    FreeIfAsked();
}

void TIJpeg::AssignTo(TPicture& dest)
{
    // Another JPEG picture takes the compressed bytes and state as they are, with no decode.
    if (auto* jpeg = dynamic_cast<TIJpeg*>(&dest)) {
        jpeg->Assign(this);
        return;
    }
    DecodeIfNeeded();
    dest.Assign(Empty() ? nullptr : bitmap_.get());
    FreeIfAsked();
}

void TIJpeg::Assign(TPicture* source)
{
    if (source == this)
        return;
    if (!source) {
        decoded_ = true;
        bitmap_.reset();
        return;
    }
    if (auto* jpeg = dynamic_cast<TIJpeg*>(source)) {
        if (jpeg->bitmap_)
            EnsureBitmap().Assign(jpeg->bitmap_.get());
        else
            bitmap_.reset();
        // Must come before SetFreeAfterDraw, which tests DecodeOnLoad.
        DecodeOnLoad = jpeg->DecodeOnLoad;
        SetFreeAfterDraw(jpeg->freeAfterDraw_);
        scale_ = jpeg->scale_;
        decoded_ = jpeg->decoded_;
        Comment = jpeg->Comment;
        Quality = jpeg->Quality;
        ColorMode = jpeg->ColorMode;
        Progressive = jpeg->Progressive;
        OptimizeCoding = jpeg->OptimizeCoding;
        Data = jpeg->Data;
        ReadOnDecode = jpeg->ReadOnDecode;
        sourceFile_ = jpeg->sourceFile_;
        return;
    }
    if (auto* bitmap = dynamic_cast<TBitmap*>(source)) {
        EnsureBitmap().Assign(bitmap);
        // Kept: there may be no compressed bytes to decode again.
        SetFreeAfterDraw(false);
        // EncodeImage will then use these pixels instead of decoding Data.
        decoded_ = true;
        return;
    }
    TPicture::Assign(source);
}

void TIJpeg::TakeSaveOptions(const TSaveOptions& options)
{
    // Clamped before narrowing: 300 becomes 100, where the cast alone would give 44.
    Quality = std::uint8_t(std::clamp(options.JpgQuality, 0, 100));
    Progressive = options.JpgPEncoding;
    OptimizeCoding = options.JpgOptimize;
}

bool TIJpeg::EncodeImage()
{
    if (!bitmap_)
        throw EInvalidOperation("Error writing JPEG : the picture is empty");
    bitmap_->SetPixelFormat(TPixelFormat::pf24bit);
    DecodeIfNeeded();
    try {
        if (ColorMode != 0)
            throw EInvalidOperation("Cannot save bitmap as JPEG with specified PixelFormat");
        if (Comment.isEmpty())
            Comment = DefaultJpegComment;
        JpegEncodeOptions options;
        options.Quality = Quality;
        options.Progressive = Progressive;
        options.OptimizeCoding = OptimizeCoding;
        options.Comment = Comment;
        options.Metadata = Metadata;
        try {
            const QImage& pixels = bitmap_->Empty() ? QImage() : bitmap_->Image();
            Data = JpegEncode(pixels, options);
            sourceFile_.clear();  // from now on the new encoding is the picture's bytes
        } catch (const EWriteError& e) {
            throw EWriteError("Error writing JPEG. " + e.Message());
        }
    } catch (const EImageError& e) {
        throw EInvalidOperation("Error writing JPEG : " + e.Message());
    }
    return true;
}

QByteArray TIJpeg::SaveToBytes()
{
    return EncodeImage() ? Data : QByteArray();
}

void TIJpeg::SaveToFile(const QString& fileName)
{
    try {
        // The encoding is complete in memory before the file is touched, so a failed one leaves an
        // existing file alone.
        if (EncodeImage())
            WriteFileSafely(fileName, Data);
    } catch (const EFCreateError&) {
        throw;  // names the file already; callers tell it from a fault of the picture
    } catch (const EImageError& e) {
        throw EInvalidOperation("Cannot save the Jpeg file " + fileName + " : " + e.Message());
    }
}
