// SPDX-License-Identifier: MIT
#pragma once

#include "engine/Platform.h"
#include "engine/Stamping.h"
#include "ui/ControlLayout.h"
#include "ui/FatalErrors.h"

#include <QMainWindow>

#include <filesystem>
#include <span>
#include <vector>

class QAction;
class QFrame;
class QGroupBox;
class QPushButton;
class QTimer;

namespace tamberlow {

class PictureBoxWidget;

// The main window: the scene, the hidden sprite boxes, the animation timer, the
// buttons that start, stop and clear the animation, and the About menu item.
class frmMain : public QMainWindow {
    Q_OBJECT

public:
    // Creates the window with all its controls, then loads the background. The animation
    // reads clock and random on every tick: unless given others, the time of day and the
    // program's own generator. Both must outlive the window.
    explicit frmMain(const std::filesystem::path& backgroundFile = BackgroundPath(),
        Clock& clock = TimeOfDay(), RandomSource& random = ProgramRandom(), QWidget* parent = nullptr);

    // Whether a handler failed, the background's loading included; the failure has been
    // reported, and the program ends.
    [[nodiscard]] bool failed() const { return fatalErrors.reported(); }

    // Where each control sits: the window's layout table.
    [[nodiscard]] std::span<const ControlPlacement> layout() const { return placements; }

public slots:
    void Timer1_Timer();
    void cmdStart_Click();
    void Command1_Click();
    void cmdClear_Click();
    void mnuAuthor_Click();

protected:
    // While the About dialog is up the window takes no input, and so no close
    // request either: not every platform holds them back for a modal dialog.
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    static Clock& TimeOfDay();
    static RandomSource& ProgramRandom();

    // The steps of building the window, in the order the constructor takes them.
    void ArrangeControls();
    void SetUpAccessibility();
    void ConnectHandlers();
    // Loads the sprites and the background; a failure is reported.
    void Form_Load();

    // The menu bar as releasing Alt alone leaves it: its item highlighted, the keys on the bar.
    void OpenMenuBar();

    // A frame without a border, whose accessible interface can leave the hidden picture boxes out.
    QFrame* client;
    QTimer* Timer1;
    QGroupBox* Frame1;
    QPushButton* cmdStart;
    QPushButton* Command1;
    QPushButton* cmdClear;
    QGroupBox* Frame2;
    PictureBoxWidget* picBuff;
    PictureBoxWidget* picBack;
    PictureBoxWidget* Sprite1;
    PictureBoxWidget* Sprite2;
    PictureBoxWidget* Sprite3;
    PictureBoxWidget* Mask;
    QAction* mnuAuthor;
    const std::vector<ControlPlacement> placements;
    // Both are made from the controls above, so they come after them; the constructor names each
    // member in this order, which the compiler checks (-Wreorder).
    FatalErrors fatalErrors;
    StampingAnimation animation;
};

} // namespace tamberlow
