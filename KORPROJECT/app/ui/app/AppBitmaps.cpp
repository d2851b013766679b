/*
 * Turns the program's embedded PNG pictures into registered bitmaps and into Qt icons. Tool bar
 * buttons are cut from a registered strip, so RegisterAppBitmaps has to run before ToolBarButton;
 * the program's icon is decoded directly and does not depend on it.
 */
#include "KORPROJECT/app/ui/app/AppBitmaps.h"

#include "PLATFORM/gdi/Bitmap.h"
#include "WVS/log/Log.h"

#include <QImage>
#include <QPixmap>

#include <mutex>

namespace korproject {
namespace {

QImage Decode(const plat::ResourceBytes& png)
{
    QImage image;
    image.loadFromData(png.data(), int(png.size()), "PNG");
    // One 32-bit value per pixel whatever the PNG holds, which the row copy below relies on.
    return image.convertToFormat(QImage::Format_ARGB32);
}

}  // namespace

void RegisterAppBitmaps()
{
    static std::once_flag once;
    std::call_once(once, [] {
        for (const auto& [id, png] : detail::AppImages()) {
            const QImage image = Decode(png);
            std::vector<uint32_t> pixels(size_t(image.width()) * size_t(image.height()));
            for (int y = 0; y < image.height(); ++y) {
                const auto* row = reinterpret_cast<const uint32_t*>(image.constScanLine(y));
                // Row y starts at y * width: in a picture 16 wide, row 2 starts at 32.
                std::copy(row, row + image.width(), pixels.begin() + std::ptrdiff_t(y) * image.width());
            }
            if (!plat::RegisterBitmap(uint16_t(id), image.width(), image.height(), std::move(pixels)))
                zebutil::LogMsgLn("Bitmap %u cannot be registered.", id);
        }
    });
}

QIcon AppIcon()
{
    QIcon icon;
    for (const auto& [id, png] : detail::AppIcons()) icon.addPixmap(QPixmap::fromImage(Decode(png)));
    return icon;
}

QIcon ToolBarButton(int index)
{
    CBitmap strip;
    if (!strip.LoadBitmap(kBmpToolBar)) return {};
    // This image only borrows the strip's pixels; copy() gives the icon its own before the strip
    // goes. Button 2 starts at x = 32.
    const QImage image(reinterpret_cast<const uchar*>(strip.Pixels().data()), strip.Width(), strip.Height(),
                       QImage::Format_ARGB32);
    return QIcon(QPixmap::fromImage(image.copy(index * kToolBarButtonSize, 0, kToolBarButtonSize, kToolBarButtonSize)));
}

}  // namespace korproject
