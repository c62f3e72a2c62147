// The program's own pictures: the ten images of the actions and tool buttons
// and the window's icon, compiled into the program.
#pragma once

#include <QIcon>
#include <QPixmap>

// Indices of the action images.
enum TImageListIndex {
    imgQuit = 0,
    imgThumbnails = 1,
    imgAbout = 2,
    imgOptions = 3,
    imgNewFolder = 4,
    imgRefresh = 5,
    imgDeleteFolder = 6,
    imgConvert = 7,
    imgResize = 8,
    imgGallery = 9,
    ImageListCount = 10
};

// The image at Index (drawn for 16, 24, 32 and 48 pixels); a null icon for an
// index outside 0 to 9.
QIcon ImageListIcon(int index);
// The program's icon, from 16 to 256 pixels.
QIcon WindowIcon();
// The about box's banner, 300 x 100.
QPixmap AboutPicture();
