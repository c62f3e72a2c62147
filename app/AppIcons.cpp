/*
 * Loads icons and the banner from the resources compiled into the program. The loading functions
 * register the resources first, so callers need no set-up step of their own.
 */
#include "app/AppIcons.h"

#include <QString>

// The resources live in this static library; a reference from here keeps the
// linker from dropping them.
static void InitResources() { Q_INIT_RESOURCE(resources); }

namespace {

// The static's initialiser runs on the first call and is skipped afterwards.
void EnsureResources()
{
    static const bool initialised = (InitResources(), true);
    (void)initialised;
}

QIcon IconFromSizes(const QString& name, std::initializer_list<int> sizes)
{
    EnsureResources();
    QIcon icon;
    // For "quit" and 16 this adds ":/icons/quit-16.png".
    for (int size : sizes)
        icon.addFile(QString(":/icons/%1-%2.png").arg(name).arg(size), QSize(size, size));
    return icon;
}

} // namespace

QIcon ImageListIcon(int index)
{
    // Follows the order of TImageListIndex: an entry moved here has to move there too.
    static constexpr const char* names[ImageListCount] = {
        "quit", "thumbnails", "about", "options", "newfolder", "refresh", "delfolder", "convert", "resize", "gallery"};
    if (index < 0 || index >= ImageListCount)
        return {};
    return IconFromSizes(names[index], {16, 24, 32, 48});
}

QIcon WindowIcon() { return IconFromSizes("vignar", {16, 24, 32, 48, 64, 128, 256}); }

QPixmap AboutPicture()
{
    EnsureResources();
    return QPixmap(":/icons/banner.png");
}
