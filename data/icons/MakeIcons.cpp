// Draws the program's pictures into this folder: the ten action images at
// 16, 24, 32 and 48 pixels, the program icon from 16 to 256 pixels, and the
// about box's banner. Run once when a picture changes; the PNGs are kept in
// the repository. Build and run from this folder:
//   g++ -std=c++20 -fPIC MakeIcons.cpp $(pkg-config --cflags --libs Qt6Gui) -o /tmp/make-icons
//   QT_QPA_PLATFORM=offscreen /tmp/make-icons .
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>
#include <functional>

namespace {

// Shapes are given on a 16-unit grid; K scales them to the picture's size and
// rectangles are snapped to whole pixels so that small sizes stay sharp.
struct Canvas {
    QPainter& p;
    double k;
    // Rounds to a whole pixel: at 24 pixels K is 1.5, so 7.5 units become 11.25 and then 11.
    double At(double v) const { return std::round(v * k); }
    // Rounds the two corners, not the width and height, so rectangles that share an edge on the
    // grid also share it in pixels.
    QRectF R(double x, double y, double w, double h) const
    {
        return QRectF(QPointF(At(x), At(y)), QPointF(At(x + w), At(y + h)));
    }
    // Not rounded, unlike At and R: it places centres, curves and arrow ends, where antialiasing
    // does the smoothing.
    QPointF P(double x, double y) const { return QPointF(x * k, y * k); }
    // A line width of W units, never thinner than one pixel.
    double W(double w) const { return std::max(1.0, std::round(w * k)); }
};

const QColor Outline(60, 60, 70);

// A frame with a one-pixel dark edge and an inner light border.
void FramedRect(const Canvas& c, const QRectF& r, const QBrush& fill)
{
    // Three filled rectangles, each one pixel smaller on every side, make the borders. These do
    // not scale, so the fill loses two pixels per side at any size. The pen is left off, which
    // DrawGallery relies on afterwards.
    c.p.setPen(Qt::NoPen);
    c.p.setBrush(Outline);
    c.p.drawRect(r);
    c.p.setBrush(Qt::white);
    c.p.drawRect(r.adjusted(1, 1, -1, -1));
    c.p.setBrush(fill);
    c.p.drawRect(r.adjusted(2, 2, -2, -2));
}

// A little photograph: sky, a sun and a hill, in a white frame.
void Photo(const Canvas& c, double x, double y, double w, double h, QColor sky = QColor(110, 170, 235),
           QColor hill = QColor(70, 160, 60))
{
    const QRectF r = c.R(x, y, w, h);
    QLinearGradient skyFill(r.topLeft(), r.bottomLeft());
    skyFill.setColorAt(0, sky.lighter(130));
    skyFill.setColorAt(1, sky);
    FramedRect(c, r, skyFill);
    // The same two-pixel inset as the fill in FramedRect, so the clip below keeps the sun and hill
    // off the frame.
    const QRectF inside = r.adjusted(2, 2, -2, -2);
    c.p.save();
    c.p.setClipRect(inside);
    c.p.setPen(Qt::NoPen);
    // Too narrow a picture gets no sun: in the thumbnails image at 16 pixels the first photo is 8
    // pixels wide and 4 inside, while at 24 pixels it is 11 wide and 7 inside.
    if (inside.width() >= 5) {
        const double sun = std::max(1.5, inside.width() / 5);
        c.p.setBrush(QColor(255, 210, 40));
        c.p.drawEllipse(QPointF(inside.right() - sun * 1.4, inside.top() + sun * 1.3), sun, sun);
    }
    c.p.setBrush(hill);
    QPainterPath ground;
    ground.moveTo(inside.left(), inside.bottom());
    ground.lineTo(inside.left(), inside.top() + inside.height() * 0.65);
    // The curve is pulled towards its control point but does not reach it: the crest lies about
    // 0.46 of the height below the top, not 0.25.
    ground.quadTo(inside.left() + inside.width() * 0.35, inside.top() + inside.height() * 0.25,
                  inside.left() + inside.width() * 0.75, inside.top() + inside.height() * 0.7);
    ground.lineTo(inside.right(), inside.top() + inside.height() * 0.6);
    ground.lineTo(inside.right(), inside.bottom());
    ground.closeSubpath();
    c.p.drawPath(ground);
    c.p.restore();
}

// A straight arrow from A to B with a filled head.
void Arrow(const Canvas& c, QPointF a, QPointF b, const QColor& colour, double width, double head)
{
    const QPointF from = c.P(a.x(), a.y()), to = c.P(b.x(), b.y());
    const QLineF line(from, to);
    const double angle = std::atan2(to.y() - from.y(), to.x() - from.x());
    // Head and shaft are separate: the shaft stops at the head's base, Back, so its flat end does
    // not stick out past the point. The head is H long and 1.4 H wide at the base; a head of 4.5
    // units at 32 pixels is 9 pixels long and 12.6 wide.
    const double h = head * c.k;
    const QPointF back = to - QPointF(std::cos(angle), std::sin(angle)) * h;
    const QPointF side = QPointF(-std::sin(angle), std::cos(angle)) * (h * 0.7);
    // The outline is the same line drawn first in a darker shade and two pixels wider, leaving one
    // dark pixel on either side of the coloured shaft.
    QPen pen(colour.darker(140), c.W(width) + 2, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    c.p.setPen(pen);
    c.p.drawLine(QLineF(from, back));
    c.p.setPen(QPen(colour, c.W(width), Qt::SolidLine, Qt::FlatCap));
    c.p.drawLine(QLineF(from, back));
    c.p.setPen(QPen(colour.darker(140), 1));
    c.p.setBrush(colour);
    c.p.drawPolygon(QPolygonF{to, back + side, back - side});
}

// Keeps to the left 14 units and the top 14, so that a badge centred near a right-hand corner
// overlaps it only in part. The back with its tab is drawn first, then the front over it.
void Folder(const Canvas& c)
{
    const QColor edge(150, 105, 20);
    c.p.setPen(QPen(edge, 1));
    c.p.setBrush(QColor(230, 180, 60));
    QPainterPath back;
    const QRectF body = c.R(0, 3, 14, 11);
    // A one-pixel pen is centred on its path, so the half-pixel shift puts it on the middle of a
    // pixel row or column; on the whole-pixel edge it would blur over two.
    back.moveTo(body.left() + 0.5, body.top() + 0.5);
    back.lineTo(body.left() + 0.5, c.At(1.5) + 0.5);
    back.lineTo(c.At(5) + 0.5, c.At(1.5) + 0.5);
    back.lineTo(c.At(6.5) + 0.5, body.top() + 0.5);
    back.lineTo(body.right() - 0.5, body.top() + 0.5);
    back.lineTo(body.right() - 0.5, body.bottom() - 0.5);
    back.lineTo(body.left() + 0.5, body.bottom() - 0.5);
    back.closeSubpath();
    c.p.drawPath(back);
    QLinearGradient front(body.topLeft(), body.bottomLeft());
    front.setColorAt(0, QColor(255, 225, 120));
    front.setColorAt(1, QColor(245, 195, 70));
    c.p.setBrush(front);
    c.p.drawRect(c.R(0, 5.5, 14, 8.5).adjusted(0.5, 0.5, -0.5, -0.5));
}

// A round badge in the bottom- or top-right corner holding a sign.
void Badge(const Canvas& c, double cx, double cy, const QColor& colour)
{
    const double r = 3.6 * c.k;
    // The bright spot sits one unit up and left of the badge's centre, which makes the disc look
    // lit from there.
    QRadialGradient fill(c.P(cx - 1, cy - 1), r * 1.6);
    fill.setColorAt(0, colour.lighter(140));
    fill.setColorAt(1, colour);
    c.p.setPen(QPen(colour.darker(160), 1));
    c.p.setBrush(fill);
    c.p.drawEllipse(c.P(cx, cy), r, r);
}

void DrawQuit(const Canvas& c)
{
    const QRectF door = c.R(1, 1, 8, 14);
    c.p.setPen(Qt::NoPen);
    c.p.setBrush(QColor(90, 60, 35));
    c.p.drawRect(door);
    QLinearGradient wood(door.topLeft(), door.topRight());
    wood.setColorAt(0, QColor(200, 140, 80));
    wood.setColorAt(1, QColor(160, 100, 50));
    c.p.setBrush(wood);
    // Inset on the left, top and right only, so the door has a frame there but none along the
    // floor.
    c.p.drawRect(door.adjusted(1, 1, -1, 0));
    c.p.setBrush(QColor(250, 220, 100));
    c.p.drawRect(c.R(6.5, 8, 1, 1));
    // Drawn last and starting inside the door, whose right edge is at 9, so the arrow appears to
    // come out of it.
    Arrow(c, {7.5, 8}, {15.8, 8}, QColor(40, 170, 60), 2.2, 4.5);
}

void DrawThumbnails(const Canvas& c)
{
    Photo(c, 0, 0, 7.5, 7.5);
    Photo(c, 8.5, 0, 7.5, 7.5, QColor(240, 150, 90), QColor(150, 80, 40));
    Photo(c, 0, 8.5, 7.5, 7.5, QColor(150, 120, 220), QColor(60, 110, 160));
    Photo(c, 8.5, 8.5, 7.5, 7.5);
}

void DrawAbout(const Canvas& c)
{
    const QRectF disc = QRectF(c.P(0.5, 0.5), c.P(15.5, 15.5));
    QRadialGradient fill(c.P(6, 5), 10 * c.k);
    fill.setColorAt(0, QColor(110, 170, 245));
    fill.setColorAt(1, QColor(30, 90, 190));
    c.p.setPen(QPen(QColor(20, 60, 140), 1));
    c.p.setBrush(fill);
    c.p.drawEllipse(disc);
    c.p.setPen(Qt::NoPen);
    c.p.setBrush(Qt::white);
    // The letter i in four pieces: the dot, the stem, the foot, and the small serif at the stem's
    // top left.
    c.p.drawEllipse(c.P(8, 4.4), 1.3 * c.k, 1.3 * c.k);
    c.p.drawRect(c.R(7, 6.8, 2, 6.2));
    c.p.drawRect(c.R(6, 12, 4, 1));
    c.p.drawRect(c.R(6, 6.8, 1, 1));
}

void DrawOptions(const Canvas& c)
{
    QPainterPath gear;
    const QPointF centre = c.P(8, 8);
    gear.addEllipse(centre, 5.2 * c.k, 5.2 * c.k);
    for (int tooth = 0; tooth < 8; ++tooth) {
        QPainterPath t;
        // Laid out around the origin, pointing up. The tooth spans radius 3.6 to 7.6, so its root
        // lies well inside the disc of radius 5.2 and no gap shows where they meet.
        t.addRect(QRectF(-1.35 * c.k, -7.6 * c.k, 2.7 * c.k, 4 * c.k));
        QTransform turn;
        // QTransform applies the last call first: the tooth is turned about the origin, then moved
        // to the centre. The other order would swing it round the picture's corner.
        turn.translate(centre.x(), centre.y());
        turn.rotate(tooth * 45);
        gear = gear.united(turn.map(t));
    }
    QPainterPath hole;
    hole.addEllipse(centre, 2.2 * c.k, 2.2 * c.k);
    // One united path with the hole cut out, so the pen follows only the outer rim and the hole,
    // and the background shows through the middle.
    gear = gear.subtracted(hole);
    QLinearGradient metal(c.P(0, 0), c.P(16, 16));
    metal.setColorAt(0, QColor(190, 195, 205));
    metal.setColorAt(1, QColor(100, 105, 120));
    c.p.setPen(QPen(QColor(55, 60, 70), 1));
    c.p.setBrush(metal);
    c.p.drawPath(gear);
}

// A plus sign or a cross inside a badge.
void Sign(const Canvas& c, double cx, double cy, bool cross)
{
    c.p.save();
    c.p.translate(c.P(cx, cy));
    // The cross is the plus turned by 45 degrees about the badge's centre, to which the origin has
    // just been moved; the restore undoes both.
    if (cross)
        c.p.rotate(45);
    c.p.setPen(Qt::NoPen);
    c.p.setBrush(Qt::white);
    // Half the bar's thickness is at least half a pixel, so the bar is at least one pixel thick;
    // at 16 pixels it is 1.1.
    const double len = 2.3 * c.k, half = std::max(0.5, 0.55 * c.k);
    c.p.drawRect(QRectF(-len, -half, 2 * len, 2 * half));
    c.p.drawRect(QRectF(-half, -len, 2 * half, 2 * len));
    c.p.restore();
}

void DrawNewFolder(const Canvas& c)
{
    Folder(c);
    // With its radius of 3.6 the badge reaches from 8.6 to 15.8 units across, just inside the
    // picture's edge.
    Badge(c, 12.2, 3.8, QColor(40, 160, 50));
    Sign(c, 12.2, 3.8, false);
}

void DrawDeleteFolder(const Canvas& c)
{
    Folder(c);
    Badge(c, 12.2, 12.2, QColor(210, 40, 40));
    Sign(c, 12.2, 12.2, true);
}

// Half of the refresh circle: an arc from Start degrees over Span with a head.
void ArcArrow(const Canvas& c, double start, double span, const QColor& colour)
{
    const QPointF centre = c.P(8, 8);
    const double r = 5.2 * c.k;
    const QRectF box(centre - QPointF(r, r), centre + QPointF(r, r));
    QPainterPath arc;
    // Moves to the arc's first point without drawing; otherwise arcTo would join the path's origin
    // to it with a line.
    arc.arcMoveTo(box, start);
    arc.arcTo(box, start, span);
    c.p.setBrush(Qt::NoBrush);
    c.p.setPen(QPen(colour.darker(150), c.W(2.2) + 1.5, Qt::SolidLine, Qt::FlatCap));
    c.p.drawPath(arc);
    c.p.setPen(QPen(colour, c.W(2.2), Qt::SolidLine, Qt::FlatCap));
    c.p.drawPath(arc);
    // The head sits at the arc's end and points along it (counter-clockwise).
    const double end = (start + span) * M_PI / 180;
    // Qt counts angles counter-clockwise from three o'clock while y grows downwards, hence the
    // minus on the sine.
    const QPointF tip = centre + QPointF(std::cos(end) * r, -std::sin(end) * r);
    // The direction of travel at the arc's end, and below it the direction away from the centre;
    // the head is built on these two.
    const QPointF along(-std::sin(end), -std::cos(end));
    const QPointF out(std::cos(end), -std::sin(end));
    const double h = 3.2 * c.k;
    c.p.setPen(QPen(colour.darker(150), 1));
    c.p.setBrush(colour);
    c.p.drawPolygon(QPolygonF{tip + along * h, tip + out * h * 0.85, tip - out * h * 0.85});
}

void DrawRefresh(const Canvas& c)
{
    // The arcs cover 200 to 325 and 20 to 145 degrees, half a turn apart. That leaves two gaps of
    // 55 degrees, and each head, 3.2 units long at radius 5.2, takes up about 32 of them.
    ArcArrow(c, 200, 125, QColor(40, 160, 60));
    ArcArrow(c, 20, 125, QColor(40, 160, 60));
}

void DrawConvert(const Canvas& c)
{
    Photo(c, 0, 0, 9, 8);
    Photo(c, 7, 8, 9, 8, QColor(240, 150, 90), QColor(150, 80, 40));
    // A bent arrow from the first picture down to the second.
    const QColor blue(40, 110, 210);
    QPainterPath bend;
    // Leaves the first photo's right edge level and, with the control point at the corner, arrives
    // at 13, 6.2 heading straight down, the direction of the arrow that follows.
    bend.moveTo(c.P(9, 3.5));
    bend.quadTo(c.P(13, 3.5), c.P(13, 6.2));
    c.p.setBrush(Qt::NoBrush);
    c.p.setPen(QPen(blue.darker(140), c.W(1.6) + 2, Qt::SolidLine, Qt::FlatCap));
    c.p.drawPath(bend);
    c.p.setPen(QPen(blue, c.W(1.6), Qt::SolidLine, Qt::FlatCap));
    c.p.drawPath(bend);
    // The head is 3.2 units long, so its base is at 5.4, above the bend's end at 6.2, and it
    // covers the join.
    Arrow(c, {13, 5.8}, {13, 8.6}, blue, 1.6, 3.2);
}

void DrawResize(const Canvas& c)
{
    c.p.setBrush(Qt::NoBrush);
    QPen dashes(QColor(90, 90, 100), 1, Qt::DashLine);
    // Counted in pen widths, here one pixel, so dashes and gaps are two pixels long at every
    // picture size.
    dashes.setDashPattern({2, 2});
    c.p.setPen(dashes);
    c.p.drawRect(c.R(0, 0, 16, 16).adjusted(0.5, 0.5, -0.5, -0.5));
    Photo(c, 0, 7, 9, 9);
    // Starts over the photo's top right corner and so has to be drawn after it.
    Arrow(c, {8, 8}, {14.5, 1.5}, QColor(40, 110, 210), 1.8, 4);
}

// A browser window holding two photos: the web gallery.
void DrawGallery(const Canvas& c)
{
    FramedRect(c, c.R(0, 1, 16, 14), Qt::white);
    c.p.setBrush(QColor(40, 110, 210));
    // Fills the title bar with the pen FramedRect left off. The inset of one pixel keeps the dark
    // edge but covers the white border.
    c.p.drawRect(c.R(0, 1, 16, 3.5).adjusted(1, 1, -1, 0));
    Photo(c, 1.5, 6, 6.5, 7.5);
    Photo(c, 8, 6, 6.5, 7.5, QColor(240, 150, 90), QColor(150, 80, 40));
}

void DrawProgram(const Canvas& c)
{
    c.p.save();
    // Turns the rear photo about the picture's middle: the origin goes there, the painter rotates,
    // and the origin goes back. The restore leaves the front photo upright.
    c.p.translate(c.P(8, 8));
    c.p.rotate(-12);
    c.p.translate(-c.P(8, 8));
    Photo(c, 2, 1.5, 12, 9.5, QColor(240, 150, 90), QColor(150, 80, 40));
    c.p.restore();
    Photo(c, 1, 5, 14, 10.5);
}

void Save(const QString& folder, const QString& name, int size, const std::function<void(const Canvas&)>& draw)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so it must be cleared before the shapes are painted on
    // it.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The grid is 16 units wide, so a picture of 48 pixels gets a K of 3.
    draw(Canvas{painter, size / 16.0});
    painter.end();
    image.save(QString("%1/%2-%3.png").arg(folder, name).arg(size));
}

void SaveBanner(const QString& folder)
{
    QImage image(300, 100, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.save();
    painter.translate(8, 14);
    // A K of 4 makes the picture 64 pixels square. Placed at 8, 14 it ends at x 72, clear of the
    // text that begins at 82.
    DrawProgram(Canvas{painter, 64 / 16.0});
    painter.restore();
    QFont font("DejaVu Sans");
    font.setBold(true);
    font.setPixelSize(34);
    painter.setFont(font);
    // The pale, half-transparent copy goes first, two pixels right and down, so the dark text lies
    // on top of its own light shadow.
    painter.setPen(QColor(255, 255, 255, 160));
    painter.drawText(QPointF(84, 59), "Vignar");
    painter.setPen(QColor(30, 50, 90));
    painter.drawText(QPointF(82, 57), "Vignar");
    painter.end();
    image.save(folder + "/banner.png");
}

} // namespace

int main(int argc, char* argv[])
{
    // Has to exist before SaveBanner uses fonts, although no window is opened.
    QGuiApplication app(argc, argv);
    const QString folder = argc > 1 ? argv[1] : ".";
    // Each name is the start of a file name, as in quit-16.png, so changing one changes the files
    // written.
    const std::pair<const char*, void (*)(const Canvas&)> actions[] = {
        {"quit", DrawQuit},       {"thumbnails", DrawThumbnails}, {"about", DrawAbout},
        {"options", DrawOptions}, {"newfolder", DrawNewFolder},   {"refresh", DrawRefresh},
        {"delfolder", DrawDeleteFolder}, {"convert", DrawConvert}, {"resize", DrawResize},
        {"gallery", DrawGallery}};
    for (const auto& [name, draw] : actions)
        for (int size : {16, 24, 32, 48})
            Save(folder, name, size, draw);
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        Save(folder, "vignar", size, DrawProgram);
    SaveBanner(folder);
    return 0;
}
