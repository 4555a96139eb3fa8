// SPDX-License-Identifier: MIT
#include "ui/FormFont.h"

#include <QStringList>

namespace tamberlow {

QFont FormFont(qreal pointSize)
{
    QFont font;
    font.setFamilies({ "MS Sans Serif", "Microsoft Sans Serif", "DejaVu Sans Condensed", "Liberation Sans",
        "DejaVu Sans" });
    font.setPointSizeF(pointSize);
    return font;
}

} // namespace tamberlow
