// SPDX-License-Identifier: MIT
#include "ui/ProgramIcon.h"

#include "program_icons.h"

#include <QImage>
#include <QPixmap>

namespace tamberlow {

QIcon ProgramIcon()
{
    QIcon icon;
    for (std::span<const std::uint8_t> png : { icons::Icon16(), icons::Icon22(), icons::Icon24(),
             icons::Icon32(), icons::Icon48(), icons::Icon64(), icons::Icon128(), icons::Icon256() })
        icon.addPixmap(QPixmap::fromImage(QImage::fromData(png.data(), int(png.size()), "PNG")));
    return icon;
}

} // namespace tamberlow
