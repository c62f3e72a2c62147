/*
 * Paints the gallery logo, and supplies and checks the address behind it. GalleryLogo draws a
 * gradient plate, two photo prints through DrawPhoto and then the text. GalleryUrl returns the
 * configured text without checking it, so the result has to pass IsWebUrl before it is opened.
 */
#include "batch/ui/SiteLogo.h"

#include "base/IniFile.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <exception>

namespace {

// A photo print: white border, sky, sun and two hills.
void DrawPhoto(QPainter& painter, const QRect& frame)
{
    painter.setPen(QColor(90, 90, 90));
    painter.setBrush(Qt::white);
    painter.drawRect(frame);
    // A border of 3 pixels on each side: a frame of 30 x 24 leaves a view of 24 x 18.
    const QRect view = frame.adjusted(3, 3, -3, -3);
    painter.fillRect(view, QColor(120, 180, 235));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 210, 60));
    painter.drawEllipse(QPoint(view.right() - 7, view.top() + 6), 4, 4);
    QPainterPath hills;
    hills.moveTo(view.bottomLeft());
    hills.quadTo(view.left() + view.width() / 3, view.top() + 8, view.center().x() + 2, view.bottom() - 6);
    hills.quadTo(view.right() - 6, view.top() + 12, view.right() + 1, view.bottom() - 4);
    // QRect's right and bottom are the last pixels inside, so one is added to reach the true edge.
    hills.lineTo(view.bottomRight() + QPoint(1, 1));
    hills.lineTo(view.bottomLeft() + QPoint(0, 1));
    painter.setBrush(QColor(70, 150, 70));
    painter.drawPath(hills);
}

}  // namespace

QPixmap GalleryLogo(const QString& text)
{
    QPixmap logo(LogoWidth, LogoHeight);
    logo.fill(Qt::transparent);
    QPainter painter(&logo);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient back(0, 0, 0, LogoHeight);
    back.setColorAt(0, QColor(58, 82, 130));
    back.setColorAt(1, QColor(28, 44, 80));
    painter.setPen(Qt::NoPen);
    painter.setBrush(back);
    painter.drawRoundedRect(QRectF(0.5, 0.5, LogoWidth - 1, LogoHeight - 1), 6, 6);
    // The shift and tilt apply to the first print only; without the restore the second print and
    // the text would be tilted too.
    painter.save();
    painter.translate(22, 20);
    painter.rotate(-8);
    DrawPhoto(painter, QRect(-14, -12, 28, 22));
    painter.restore();
    // Drawn second so that it overlaps the tilted print. It ends at x 60, and the text runs from
    // 68 to 196.
    DrawPhoto(painter, QRect(30, 8, 30, 24));
    QFont font = painter.font();
    font.setPixelSize(18);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(68, 0, LogoWidth - 72, LogoHeight), Qt::AlignVCenter | Qt::AlignLeft, text);
    return logo;
}

QString GalleryUrl(const QString& iniFileName)
{
    const QString fallback = QStringLiteral("https://www.example.org/galerie/");
    try {
        return TMemIniFile(iniFileName).ReadString(QStringLiteral("Links"), QStringLiteral("GalleryUrl"), fallback);
    } catch (const std::exception&) {
        return fallback;  // an unreadable settings file leaves the default
    }
}

bool IsWebUrl(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    // The host test also refuses an http address that names no server.
    return url.isValid() && !url.host().isEmpty() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}
