/*
 * Decides whether a stored window rectangle can still be used and otherwise centres it, shrunk if
 * needed, on a screen. PlaceOnScreens works purely on the rectangles it is given. AvailableScreens
 * supplies them with the primary first, an order that matters because the first entry is the
 * fallback.
 */
#include "app/WindowPlace.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

namespace {

// Room above the window's client area for the frame's title bar, and the
// part of the window's top that must show for the title bar to be reachable.
constexpr int TitleRoom = 32;
constexpr int VisibleWidth = 100;

bool TopShows(const QRect& window, const QRect& screen)
{
    const QRect top(window.x(), window.y(), window.width(), std::min(window.height(), TitleRoom));
    const QRect shown = screen.intersected(top);
    // Equal tops reject a window that starts above the screen, even if enough of its width shows.
    // A window 60 pixels wide must show its full width, as the smaller of 60 and 100 counts.
    return shown.width() >= std::min(window.width(), VisibleWidth) && shown.top() == top.top();
}

} // namespace

QRect PlaceOnScreens(const QRect& stored, const QList<QRect>& screens)
{
    // The fallback below takes the first screen, so the list must not be empty.
    if (screens.isEmpty())
        return stored;
    const auto showing = std::find_if(screens.begin(), screens.end(),
                                      [&](const QRect& screen) { return TopShows(stored, screen); });
    // A 1920x1080 screen at 0,0 leaves 1920x1048 below the title bar, so a stored height of 1060
    // is cut to 1048.
    const QRect room = (showing != screens.end() ? *showing : screens.first()).adjusted(0, TitleRoom, 0, 0);
    if (showing != screens.end() && stored.width() <= room.width() && stored.height() <= room.height())
        return stored;
    QRect placed(QPoint(), stored.size().boundedTo(room.size()));
    placed.moveCenter(room.center());
    return placed;
}

QList<QRect> AvailableScreens()
{
    QList<QRect> screens;
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (primary)
        screens << primary->availableGeometry();
    for (const QScreen* screen : QGuiApplication::screens())
        if (screen != primary)
            screens << screen->availableGeometry();
    return screens;
}
