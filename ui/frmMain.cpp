// SPDX-License-Identifier: MIT
#include "ui/frmMain.h"

#include "engine/Sprites.h"
#include "ui/Accessibility.h"
#include "ui/ControlLayout.h"
#include "ui/Controls.h"
#include "ui/FirstFrame.h"
#include "ui/FormFont.h"
#include "ui/PictureBoxWidget.h"
#include "ui/WindowManagerHints.h"
#include "ui/frmAuthor.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>

namespace tamberlow {

namespace {

    constexpr int TimerIntervalMilliseconds = 10;

    // A timer's enabled flag: switching on a running timer leaves its pace alone.
    void SetEnabled(QTimer& timer, bool enabled)
    {
        if (!enabled)
            timer.stop();
        else if (!timer.isActive())
            timer.start();
    }

} // namespace

Clock& frmMain::TimeOfDay()
{
    static LocalClock clock;
    return clock;
}

RandomSource& frmMain::ProgramRandom()
{
    static SplitMixRandom random;
    return random;
}

frmMain::frmMain(
    const std::filesystem::path& backgroundFile, Clock& clock, RandomSource& random, QWidget* parent)
    : QMainWindow(parent)
    , client(new QFrame(this))
    , Timer1(Named<QTimer>("Timer1", this))
    , Frame1(Named<QGroupBox>("Frame1", "Controls", client))
    , cmdStart(Named<QPushButton>("cmdStart", "Start Animation", Frame1))
    , Command1(Named<QPushButton>("Command1", "Stop Animation", Frame1))
    , cmdClear(Named<QPushButton>("cmdClear", "Clear PictureBox", Frame1))
    , Frame2(Named<QGroupBox>("Frame2", "Picture", client))
    , picBuff(Named<PictureBoxWidget>("picBuff", Frame2))
    , picBack(Named<PictureBoxWidget>("picBack", Frame2))
    , Sprite1(Named<PictureBoxWidget>("Sprite1", client))
    , Sprite2(Named<PictureBoxWidget>("Sprite2", client))
    , Sprite3(Named<PictureBoxWidget>("Sprite3", client))
    , Mask(Named<PictureBoxWidget>("Mask", client))
    , mnuAuthor(Named<QAction>("mnuAuthor", "About The Author", this))
    // Left, top, width and height in twips, relative to the parent.
    , placements {
        { Frame1, 1808, 5910, 4005, 810 },
        { cmdStart, 105, 255, 1215, 405 },
        { Command1, 1320, 255, 1215, 405 },
        { cmdClear, 2535, 255, 1350, 405 },
        { Frame2, 60, 30, 7470, 5760 },
        { picBack, 135, 270, 7200, 5400 },
        { picBuff, 135, 270, 7200, 5400 },
        { Sprite1, 4410, 390, 480, 480 },
        { Sprite2, 5070, 405, 480, 480 },
        { Sprite3, 5685, 405, 480, 480 },
        { Mask, 6270, 405, 480, 480 },
    }
    , animation({ *picBack, *picBuff, *Mask, *Sprite1, *Sprite2, *Sprite3 }, clock, random, backgroundFile)
{
    setWindowTitle("Tamberlow");
    setFont(FormFont(DefaultFormFontSize));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
        | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setCentralWidget(client);
    menuBar()->addAction(mnuAuthor);
    ApplyLayout(placements);
    FitCaptions(*this, placements);
    client->setFixedSize(Twips(ClientWidth), Twips(ClientHeight));
    setFixedSize(sizeHint());

    for (PictureBoxWidget* hidden : { picBuff, Sprite1, Sprite2, Sprite3, Mask }) {
        hidden->hide();
        LeaveOutOfAccessibility(*hidden);
    }
    picBack->setAccessibleName("Picture");
    picBack->setAccessibleDescription("The background picture with the stamped discs");
    Sprite1->SetPicture(LoadSprite(SpriteImage::Sprite1));
    Sprite2->SetPicture(LoadSprite(SpriteImage::Sprite2));
    Sprite3->SetPicture(LoadSprite(SpriteImage::Sprite3));
    Mask->SetPicture(LoadSprite(SpriteImage::Mask));

    // The picture boxes and frames take no focus, so the stop button has it first.
    setTabOrder(Command1, cmdStart);
    setTabOrder(cmdStart, cmdClear);
    Command1->setFocus();

    Timer1->setInterval(TimerIntervalMilliseconds);
    Timer1->setTimerType(Qt::PreciseTimer);
    connect(Timer1, &QTimer::timeout, this, &frmMain::Timer1_Timer);
    connect(cmdStart, &QPushButton::clicked, this, &frmMain::cmdStart_Click);
    connect(Command1, &QPushButton::clicked, this, &frmMain::Command1_Click);
    connect(cmdClear, &QPushButton::clicked, this, &frmMain::cmdClear_Click);
    connect(mnuAuthor, &QAction::triggered, this, &frmMain::mnuAuthor_Click);
    // F10 opens the menu bar, as on the desktops that follow GNOME's keys.
    connect(new QShortcut(Qt::Key_F10, this), &QShortcut::activated, this, &frmMain::OpenMenuBar);

    Form_Load();
    AfterFirstFrame(*this, [this] { fatalErrors.Run([this] { animation.CopyBackground(); }); });
}

void frmMain::Form_Load()
{
    fatalErrors.Run([this] { animation.LoadBackground(StampingAnimation::UntouchedCopy::Deferred); });
}

void frmMain::Timer1_Timer()
{
    fatalErrors.Run([this] { animation.StampNext(); });
}

void frmMain::cmdStart_Click()
{
    SetEnabled(*Timer1, true);
}

void frmMain::Command1_Click()
{
    SetEnabled(*Timer1, false);
}

void frmMain::cmdClear_Click()
{
    fatalErrors.Run([this] { animation.ClearPicture(); });
}

void frmMain::mnuAuthor_Click()
{
    // Shown without a loop of its own, so the click returns at once; each opening is a new dialog.
    auto* dialog = new frmAuthor(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    CentreOnOwnerFrame(*dialog, *this);
    dialog->show();
}

void frmMain::closeEvent(QCloseEvent* event)
{
    if (QApplication::activeModalWidget() != nullptr)
        event->ignore();
}

void frmMain::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        KeepNormalState(*this);
    // A Wayland compositor may let the user minimise the dialog alone, and the program cannot undo it:
    // going back to this window shows the dialog afresh, as a new window.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()
        && QGuiApplication::platformName().startsWith("wayland")) {
        if (QWidget* dialog = QApplication::activeModalWidget(); dialog != nullptr && dialog != this) {
            dialog->hide();
            dialog->show();
        }
    }
}

void frmMain::OpenMenuBar()
{
    // The menu bar enters its keyboard mode when Alt is pressed and released alone; F10 does the same.
    // A press of Alt carries no modifier yet: the event reports Alt as held.
    QKeyEvent press(QEvent::ShortcutOverride, Qt::Key_Alt, Qt::NoModifier);
    QCoreApplication::sendEvent(this, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);
    QCoreApplication::sendEvent(this, &release);
}

} // namespace tamberlow
