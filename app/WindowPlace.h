// Window bounds checked against the screens of this session: a place saved on
// a monitor that is gone, or at another scale, and a first start on a small
// or scaled screen come into view.
#pragma once

#include <QList>
#include <QRect>

// Stored when the top of the window (where its title bar hangs) shows on one
// of Screens (available areas, the primary first) for at least 100 pixels
// and the window fits that screen; a window too large for it is centred on
// it, shrunk to fit; any other is centred on the primary screen, shrunk to
// fit it.
QRect PlaceOnScreens(const QRect& stored, const QList<QRect>& screens);

// The available areas of this session's screens, the primary first.
QList<QRect> AvailableScreens();
