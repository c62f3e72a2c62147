// The sizes a picture takes in a box: the one fitting rule of every thumbnail,
// resize, cell and EXIF stand-in.
#pragma once

#include <QSize>

// Size of a Width x Height picture fitted into MaxWidth x MaxHeight, aspect kept,
// never enlarged. The width is tried first.
QSize FitIntoBox(int width, int height, int maxWidth, int maxHeight);
// The same, enlarging a small picture until one side meets the box.
QSize FitKeepingAspect(int width, int height, int maxWidth, int maxHeight);
