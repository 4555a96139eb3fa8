// SPDX-License-Identifier: MIT
#pragma once

#include <QDialog>

class QFrame;
class QGroupBox;
class QPlainTextEdit;
class QPushButton;

namespace tamberlow {

// The About dialog, modal to the whole program: a note about the author and the
// contacts, each in a frame whose text turns blue while the mouse was last over
// that frame. Only "Bye " closes it, by a click or by Enter.
class frmAuthor : public QDialog {
    Q_OBJECT

public:
    explicit frmAuthor(QWidget* parent = nullptr);

public slots:
    void Frame1_MouseMove();
    void Frame2_MouseMove();
    void cmdOk_Click();

    // Without a control box the dialog cannot be dismissed: Escape and close requests do nothing.
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void Highlight(QPlainTextEdit& blue, QPlainTextEdit& black);

    QFrame* Picture1;
    QPushButton* Command1;
    QGroupBox* Frame1;
    QPlainTextEdit* Text1;
    QGroupBox* Frame2;
    QPlainTextEdit* Text2;
    QPushButton* cmdOk;
    // The text in blue, once the mouse has been over a frame.
    QPlainTextEdit* highlighted = nullptr;
};

} // namespace tamberlow
