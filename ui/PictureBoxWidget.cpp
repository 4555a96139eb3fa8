// SPDX-License-Identifier: MIT
#include "ui/PictureBoxWidget.h"

#include <QPaintEvent>
#include <QPainter>

namespace tamberlow {

PictureBoxWidget::PictureBoxWidget(QWidget* parent)
    : QWidget(parent)
{
}

void PictureBoxWidget::Refresh()
{
    Rect damage = surface_.takeDamage();
    if (!damage.empty())
        update(damage.x, damage.y, damage.width, damage.height);
}

void PictureBoxWidget::SetPicture(Surface picture)
{
    surface_ = std::move(picture);
    if (surface_.empty()) {
        image_ = {};
    } else {
        image_ = QImage(reinterpret_cast<uchar*>(surface_.scanline(0)), surface_.width(), surface_.height(),
            qsizetype(surface_.bytesPerLine()), QImage::Format_RGB32);
        resize(surface_.width(), surface_.height());
    }
    // A picture covers the whole box, so nothing beneath it needs painting first.
    setAttribute(Qt::WA_OpaquePaintEvent, !surface_.empty());
    surface_.addDamage(surface_.rect());
    Refresh();
}

void PictureBoxWidget::paintEvent(QPaintEvent* event)
{
    if (image_.isNull())
        return;
    // Only the exposed part: a picture far larger than its frame costs no more than the part in view.
    // Without smoothing, a high-DPI screen scales each pixel to a sharp block.
    QPainter painter(this);
    painter.drawImage(event->rect(), image_, event->rect());
}

} // namespace tamberlow
