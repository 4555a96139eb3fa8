// SPDX-License-Identifier: MIT
#pragma once

#include "engine/PictureBox.h"

#include <QImage>
#include <QWidget>

namespace tamberlow {

// A picture box: a widget showing the surface it owns, one surface pixel to a
// logical pixel, sized to its picture. Drawing into the surface shows on screen
// only when the box is refreshed, and then only the part that changed.
class PictureBoxWidget final : public QWidget, public PictureBox {
    Q_OBJECT

public:
    explicit PictureBoxWidget(QWidget* parent = nullptr);

    [[nodiscard]] HDC hDC() override { return &surface_; }
    // The box's size in pixels: its picture's size once it has one.
    [[nodiscard]] float ScaleWidth() const override { return float(width()); }
    [[nodiscard]] float ScaleHeight() const override { return float(height()); }
    void Refresh() override;
    void SetPicture(Surface picture) override;

    [[nodiscard]] const Surface& surface() const { return surface_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Surface surface_;
    // The surface's own pixels, seen as an image.
    QImage image_;
};

} // namespace tamberlow
