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

    namespace form = forms::frmMain;

    // A timer's enabled flag: switching on a running timer leaves its pace alone.
    void SetEnabled(QTimer& timer, bool enabled)
    {
        if (!enabled)
            timer.stop();
        else if (!timer.isActive())
            timer.start();
    }

    // The window's font is set before its controls are made: a frame measures its caption as it is
    // given one, and doing so in the default font would load that font and its fallbacks for nothing.
    QFrame* ClientInFormFont(QMainWindow& window)
    {
        window.setFont(FormFont(forms::DefaultFontSize));
        return new QFrame(&window);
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

// The controls are made in the member list, in the order the header declares them; the body then
// arranges them, opens them to assistive technology, connects their handlers and loads the pictures.
frmMain::frmMain(
    const std::filesystem::path& backgroundFile, Clock& clock, RandomSource& random, QWidget* parent)
    : QMainWindow(parent)
    , client(ClientInFormFont(*this))
    , Timer1(new QTimer(this))
    , Frame1(Captioned<QGroupBox>(form::Frame1, client))
    , cmdStart(Captioned<QPushButton>(form::cmdStart, Frame1))
    , Command1(Captioned<QPushButton>(form::Command1, Frame1))
    , cmdClear(Captioned<QPushButton>(form::cmdClear, Frame1))
    , Frame2(Captioned<QGroupBox>(form::Frame2, client))
    , picBuff(Named<PictureBoxWidget>(form::picBuff, Frame2))
    , picBack(Named<PictureBoxWidget>(form::picBack, Frame2))
    , Sprite1(Named<PictureBoxWidget>(form::Sprite1, client))
    , Sprite2(Named<PictureBoxWidget>(form::Sprite2, client))
    , Sprite3(Named<PictureBoxWidget>(form::Sprite3, client))
    , Mask(Named<PictureBoxWidget>(form::Mask, client))
    , mnuAuthor(new QAction(Text(form::mnuAuthor), this))
    , placements(PlacementsOf(*this, form::Controls))
    , fatalErrors(*Timer1)
    , animation({ *picBack, *picBuff, *Mask, *Sprite1, *Sprite2, *Sprite3 }, clock, random, backgroundFile)
{
    ArrangeControls();
    SetUpAccessibility();
    ConnectHandlers();
    Form_Load();
    AfterFirstFrame(*this, [this] { fatalErrors.Run([this] { animation.CopyBackground(); }); });
}

void frmMain::ArrangeControls()
{
    Timer1->setObjectName("Timer1");
    Timer1->setInterval(form::TimerIntervalMilliseconds);
    Timer1->setTimerType(Qt::PreciseTimer);
    mnuAuthor->setObjectName("mnuAuthor");
    setWindowTitle(Text(form::Caption));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
        | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setCentralWidget(client);
    menuBar()->addAction(mnuAuthor);
    ApplyLayout(placements);
    FitCaptions(*this, placements);
    client->setFixedSize(forms::Twips(form::ClientWidth), forms::Twips(form::ClientHeight));
    setFixedSize(sizeHint());
    for (PictureBoxWidget* hidden : { picBuff, Sprite1, Sprite2, Sprite3, Mask })
        hidden->hide();
    SetTabOrder(*this, form::TabOrder);
}

void frmMain::SetUpAccessibility()
{
    for (PictureBoxWidget* hidden : { picBuff, Sprite1, Sprite2, Sprite3, Mask })
        LeaveOutOfAccessibility(*hidden);
    picBack->setAccessibleName(Text(form::PictureName));
    picBack->setAccessibleDescription(Text(form::PictureDescription));
}

void frmMain::ConnectHandlers()
{
    connect(Timer1, &QTimer::timeout, this, &frmMain::Timer1_Timer);
    connect(cmdStart, &QPushButton::clicked, this, &frmMain::cmdStart_Click);
    connect(Command1, &QPushButton::clicked, this, &frmMain::Command1_Click);
    connect(cmdClear, &QPushButton::clicked, this, &frmMain::cmdClear_Click);
    connect(mnuAuthor, &QAction::triggered, this, &frmMain::mnuAuthor_Click);
    // F10 opens the menu bar, as on the desktops that follow GNOME's keys.
    connect(new QShortcut(Qt::Key_F10, this), &QShortcut::activated, this, &frmMain::OpenMenuBar);
}

void frmMain::Form_Load()
{
    fatalErrors.Run([this] {
        Sprite1->SetPicture(LoadSprite(SpriteImage::Sprite1));
        Sprite2->SetPicture(LoadSprite(SpriteImage::Sprite2));
        Sprite3->SetPicture(LoadSprite(SpriteImage::Sprite3));
        Mask->SetPicture(LoadSprite(SpriteImage::Mask));
        animation.LoadBackground(StampingAnimation::UntouchedCopy::Deferred);
    });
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
