// The JPEG picture: keeps the compressed bytes and decodes them only when the
// picture is drawn or handed over, optionally at 1/2, 1/4 or 1/8 of its size.
#pragma once

#include "imaging/core/Picture.h"

#include <QByteArray>
#include <cstdint>
#include <memory>

class QIODevice;
class TBitmap;
struct JpegHeader;
struct JpegSource;

// n divided by 2^s, rounded up (s = 1 to 3); n for any other s.
int ScaledSize(int n, int s);
// A pixel row rounded up to a multiple of 4 bytes.
int DibRowBytes(int width, int channels);
int DibPadBytes(int width, int channels);
// The strongest reduction (3 = 1/8, 2 = 1/4, 1 = 1/2, 0 = none) whose result
// still covers BoxWidth x BoxHeight.
int ChooseJpegScale(int width, int height, int boxWidth, int boxHeight);

inline const QByteArray DefaultJpegComment = QByteArrayLiteral("DOzid V1.11");

class TIJpeg : public TPicture {
public:
    TIJpeg();
    ~TIJpeg() override;

    const char* ClassName() const override { return "TIJpeg"; }
    int Width() const override;
    int Height() const override;
    // True only when there is no bitmap (after being assigned nothing).
    bool Empty() const override { return !bitmap_; }

    void Assign(TPicture* source) override;
    void AssignTo(TPicture& dest) override;
    void LoadFromFile(const QString& fileName) override;
    void LoadFromStream(QIODevice& stream);
    void SaveToFile(const QString& fileName) override;
    QByteArray SaveToBytes() override;
    void Draw(QPainter& canvas, const QRect& rect) override;
    void SetMetadata(const TPictureMetadata& metadata) override { Metadata = metadata; }
    // The quality (clamped to 0-100) and the progressive flag.
    void TakeSaveOptions(const TSaveOptions& options) override;

    // Encodes the decoded pixels into Data; false when nothing was encoded.
    bool EncodeImage();

    int Scale() const { return scale_; }
    // Takes effect at the next header read or decode.
    void SetScale(int value) { scale_ = static_cast<std::uint8_t>(value); }
    bool FreeAfterDraw() const { return freeAfterDraw_; }
    // Never true together with DecodeOnLoad.
    void SetFreeAfterDraw(bool value) { freeAfterDraw_ = value && !DecodeOnLoad; }
    bool Decoded() const { return decoded_; }
    // The decoded picture (nullptr after being assigned nothing).
    TBitmap* Bitmap() const { return bitmap_.get(); }
    void SetWidth(int width);
    void SetHeight(int height);

    std::uint8_t ColorMode = 0;
    bool Progressive = false;
    bool OptimizeCoding = false;  // Huffman tables made for the picture when written
    bool DecodeOnLoad = false;
    QByteArray Comment = DefaultJpegComment;
    TPictureMetadata Metadata;  // written with the picture
    std::uint8_t Quality = 88;
    QByteArray Data;
    // When set, LoadFromFile reads only the header and every decode reads the
    // file again as it goes: the compressed bytes are never all in memory.
    // For pictures decoded once right after loading (thumbnails, batch runs).
    bool ReadOnDecode = false;

private:
    void LoadJpeg(bool decode);
    bool ReadHeader(JpegHeader& header);
    void DecodeImage();
    void DecodeIfNeeded();
    void FreeIfAsked();
    TBitmap& EnsureBitmap();
    JpegSource Source() const;

    std::uint8_t scale_ = 0;
    std::unique_ptr<TBitmap> bitmap_;
    bool decoded_ = false;
    bool freeAfterDraw_ = true;
    QString sourceFile_;  // with ReadOnDecode: the file decodes read
};
