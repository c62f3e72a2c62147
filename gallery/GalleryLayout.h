// The thumbnail grid's geometry, in one table: the page's grid rules and every
// picture's `sizes` come from it, so that the width a browser picks from a
// srcset is the width the cell really shows at each breakpoint.
#pragma once

#include <QSize>
#include <QString>
#include <vector>

struct TGridStep {
    int MinViewport = 0;  // CSS px
    int Columns = 1;
};

struct TGridLayout {
    int Padding = 12;  // either side of the grid, CSS px
    int Gap = 8;
    int MaxWidth = 1600;  // the page's width, padding included, stops growing here
    int CellWidth = 4;  // every cell has this aspect ratio; pictures cover it
    int CellHeight = 3;
    std::vector<TGridStep> Steps = {{0, 2}, {600, 3}, {900, 4}, {1200, 5}};  // MinViewport ascending

    int MostColumns() const { return Steps.back().Columns; }
};

// The custom properties gallery.css builds the grid from, with one media rule
// per step: ":root{--pad:12px;...}@media (min-width:600px){:root{--cols:3}}".
QString GridRules(const TGridLayout& layout);
// The `sizes` of a picture of that size in a cell: the column's width, times
// how far the picture overflows the cell's width when it covers it.
QString GridSizes(const TGridLayout& layout, QSize picture);
// The width in CSS px such a picture shows at in a viewport that wide.
double ShownWidth(const TGridLayout& layout, QSize picture, int viewport);
