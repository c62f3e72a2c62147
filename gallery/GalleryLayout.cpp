#include "gallery/GalleryLayout.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

namespace {
// How much wider than its cell a picture shows when it covers the cell.
double Overflow(const TGridLayout& layout, QSize picture)
{
    if (picture.isEmpty())
        return 1;
    const double pictureAspect = double(picture.width()) / picture.height();
    const double cellAspect = double(layout.CellWidth) / layout.CellHeight;
    return std::max(1.0, pictureAspect / cellAspect);
}

const TGridStep& StepAt(const TGridLayout& layout, int viewport)
{
    const TGridStep* step = &layout.Steps.front();
    for (const TGridStep& s : layout.Steps)
        if (s.MinViewport <= viewport)
            step = &s;
    return *step;
}

// Everything of the page's width that is not columns, at that many columns.
int Fixed(const TGridLayout& layout, int columns) { return 2 * layout.Padding + (columns - 1) * layout.Gap; }

QString Decimal(double value) { return QString::number(value, 'g', 8); }

// The column's width as one "calc(Avw - Bpx)", rounded at the fourth decimal
// so that it is never short (A up, B down): a size a little large only ever
// picks a wider candidate, never a blurry one. Written short, as every
// picture of the page repeats it in each of its sources.
QString Calc(const TGridLayout& layout, const TGridStep& step, double overflow)
{
    const double perColumn = overflow / step.Columns;
    return QStringLiteral("calc(%1vw - %2px)")
        .arg(Decimal(std::ceil(100 * perColumn * 10000) / 10000),
             Decimal(std::floor(Fixed(layout, step.Columns) * perColumn * 10000) / 10000));
}
}  // namespace

QString GridRules(const TGridLayout& layout)
{
    QString rules = QStringLiteral(":root{--pad:%1px;--gap:%2px;--max:%3px;--cell:%4/%5;--cols:%6}")
                        .arg(layout.Padding)
                        .arg(layout.Gap)
                        .arg(layout.MaxWidth)
                        .arg(layout.CellWidth)
                        .arg(layout.CellHeight)
                        .arg(layout.Steps.front().Columns);
    for (size_t i = 1; i < layout.Steps.size(); ++i)
        rules += QStringLiteral("@media (min-width:%1px){:root{--cols:%2}}")
                     .arg(layout.Steps[i].MinViewport)
                     .arg(layout.Steps[i].Columns);
    return rules;
}

double ShownWidth(const TGridLayout& layout, QSize picture, int viewport)
{
    const TGridStep& step = StepAt(layout, viewport);
    const int page = std::min(viewport, layout.MaxWidth);
    return double(page - Fixed(layout, step.Columns)) / step.Columns * Overflow(layout, picture);
}

QString GridSizes(const TGridLayout& layout, QSize picture)
{
    const double overflow = Overflow(layout, picture);
    QStringList sizes;
    sizes << QStringLiteral("(min-width:%1px) %2px")
                 .arg(layout.MaxWidth)
                 .arg(std::ceil(ShownWidth(layout, picture, layout.MaxWidth)));
    for (size_t i = layout.Steps.size(); i-- > 1;)
        if (layout.Steps[i].MinViewport < layout.MaxWidth)
            sizes << QStringLiteral("(min-width:%1px) %2").arg(layout.Steps[i].MinViewport).arg(Calc(layout, layout.Steps[i], overflow));
    sizes << Calc(layout, layout.Steps.front(), overflow);
    return sizes.join(QLatin1Char(','));
}
