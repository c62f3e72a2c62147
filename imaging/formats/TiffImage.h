// The TIFF picture: reads the first page of TIFF files; never writes them.
#pragma once

#include "imaging/core/BoxDecodedPicture.h"

class TTiffImage : public TBoxDecodedPicture {
public:
    const char* ClassName() const override { return "TTiffImage"; }

protected:
    TDecodedPicture DecodeForBox(const QByteArray& data) override;
    // Raises EWriteError: TIFF is read only.
    QByteArray Encode(QImage image) override;
};
