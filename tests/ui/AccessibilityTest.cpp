// SPDX-License-Identifier: MIT
#include "ui/Accessibility.h"

#include "ui/frmAuthor.h"
#include "ui/frmMain.h"

#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using tamberlow::frmAuthor;
using tamberlow::frmMain;

namespace {

// Every object a screen reader reaches from root by its children, each checked to name its parent.
QHash<QObject*, QAccessibleInterface*> Reachable(QAccessibleInterface* root)
{
    QHash<QObject*, QAccessibleInterface*> reached;
    QList<QAccessibleInterface*> waiting { root };
    while (!waiting.isEmpty()) {
        QAccessibleInterface* node = waiting.takeFirst();
        reached.insert(node->object(), node);
        for (int index = 0; index < node->childCount(); ++index) {
            QAccessibleInterface* child = node->child(index);
            if (!child || child->parent() != node || node->indexOfChild(child) != index)
                qFatal("child %d of %s does not lead back to it", index,
                    qPrintable(node->object()->objectName()));
            waiting << child;
        }
    }
    return reached;
}

// The objects on the way down from root to the deepest node at a point, as a screen reader asks.
QObjectList PathAt(QAccessibleInterface* root, QPoint point)
{
    QObjectList path;
    for (QAccessibleInterface* node = root->childAt(point.x(), point.y()); node;
         node = node->childAt(point.x(), point.y()))
        path << node->object();
    return path;
}

} // namespace

class AccessibilityTest : public QObject {
    Q_OBJECT

    QTemporaryDir folder;
    std::unique_ptr<frmMain> window;
    QPointer<frmAuthor> dialog;

    QString picture(const char* name) const { return folder.filePath(name); }

    QWidget& windowNamed(const QString& name) const
    {
        return name == "frmMain" ? static_cast<QWidget&>(*window) : *dialog;
    }

    QAccessibleInterface* root(const QString& window) const
    {
        return QAccessible::queryAccessibleInterface(&windowNamed(window));
    }

    // The control of that name in that window; the main window's menu item is the window's own.
    QObject& control(const QString& window, const QString& name) const
    {
        QObject* found = window == "frmMain" ? this->window->centralWidget()->findChild<QObject*>(name)
                                             : dialog->findChild<QObject*>(name);
        if (!found && window == "frmMain")
            found = this->window->findChild<QAction*>(name);
        if (!found)
            qFatal("no control %s in %s", qPrintable(name), qPrintable(window));
        return *found;
    }

private slots:
    void initTestCase()
    {
        tamberlow::InstallAccessibility();
        QVERIFY(folder.isValid());
        for (QSize size : { QSize(800, 600), QSize(200, 100) }) {
            QImage image(size, QImage::Format_RGB32);
            image.fill(Qt::darkCyan);
            QVERIFY(
                image.save(picture(qPrintable(QString("%1x%2.jpg").arg(size.width()).arg(size.height())))));
        }
    }

    // The main window, with the About dialog open in front of it as its menu item opens it.
    void init()
    {
        window = std::make_unique<frmMain>(TAMBERLOW_ASSETS "/back.jpg");
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        window->mnuAuthor_Click();
        dialog = window->findChild<frmAuthor*>();
        QVERIFY(dialog);
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
    }

    void cleanup() { window.reset(); }

    void controls_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("reached");
        QTest::addColumn<QAccessible::Role>("role");
        QTest::addColumn<QString>("accessibleName");
        auto reached = [](const char* window, const char* name, QAccessible::Role role, const char* read) {
            QTest::addRow("%s %s", window, name) << window << name << true << role << read;
        };
        auto leftOut = [](const char* window, const char* name) {
            QTest::addRow("%s %s", window, name) << window << name << false << QAccessible::NoRole << "";
        };
        reached("frmMain", "Frame1", QAccessible::Grouping, "Controls");
        reached("frmMain", "cmdStart", QAccessible::Button, "Start Animation");
        reached("frmMain", "Command1", QAccessible::Button, "Stop Animation");
        reached("frmMain", "cmdClear", QAccessible::Button, "Clear PictureBox");
        reached("frmMain", "Frame2", QAccessible::Grouping, "Picture");
        reached("frmMain", "picBack", QAccessible::Graphic, "Picture");
        reached("frmMain", "mnuAuthor", QAccessible::MenuItem, "About The Author");
        leftOut("frmMain", "picBuff");
        leftOut("frmMain", "Sprite1");
        leftOut("frmMain", "Sprite2");
        leftOut("frmMain", "Sprite3");
        leftOut("frmMain", "Mask");
        reached("frmAuthor", "Frame1", QAccessible::Grouping, "About the author");
        reached("frmAuthor", "Text1", QAccessible::EditableText, "About the author");
        reached("frmAuthor", "Frame2", QAccessible::Grouping, "Contacts");
        reached("frmAuthor", "Text2", QAccessible::EditableText, "Contacts");
        reached("frmAuthor", "cmdOk", QAccessible::Button, "Bye");
        leftOut("frmAuthor", "Command1");
    }

    void controls()
    {
        QFETCH(QString, window);
        QFETCH(QString, name);
        QFETCH(bool, reached);
        QFETCH(QAccessible::Role, role);
        QFETCH(QString, accessibleName);
        QAccessibleInterface* node = Reachable(root(window)).value(&control(window, name));
        QCOMPARE(node != nullptr, reached);
        if (node) {
            QCOMPARE(node->role(), role);
            QCOMPARE(node->text(QAccessible::Name), accessibleName);
        }
    }

    void theSceneIsDescribedWithItsSize_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("description");
        QTest::newRow("the default background")
            << TAMBERLOW_ASSETS "/back.jpg"
            << "The background picture with the stamped discs, 480 × 360 pixels";
        QTest::newRow("larger") << picture("800x600.jpg")
                                << "The background picture with the stamped discs, 800 × 600 pixels";
        QTest::newRow("smaller") << picture("200x100.jpg")
                                 << "The background picture with the stamped discs, 200 × 100 pixels";
    }

    void theSceneIsDescribedWithItsSize()
    {
        QFETCH(QString, file);
        QFETCH(QString, description);
        frmMain window(file.toStdString());
        auto* picBack = window.findChild<QWidget*>("picBack");
        QCOMPARE(QAccessible::queryAccessibleInterface(picBack)->text(QAccessible::Description), description);
    }

    void pointQueriesReachTheControls_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QPoint>("point");
        QTest::newRow("frmMain picBack") << "frmMain"
                                         << "picBack" << QPoint(240, 180);
        QTest::newRow("frmMain cmdStart") << "frmMain"
                                          << "cmdStart" << QPoint(40, 13);
        QTest::newRow("frmAuthor Frame1's caption") << "frmAuthor"
                                                    << "Frame1" << QPoint(150, 6);
        QTest::newRow("frmAuthor Text1") << "frmAuthor"
                                         << "Text1" << QPoint(140, 50);
        QTest::newRow("frmAuthor Frame2's caption") << "frmAuthor"
                                                    << "Frame2" << QPoint(150, 6);
        QTest::newRow("frmAuthor Text2") << "frmAuthor"
                                         << "Text2" << QPoint(140, 25);
        QTest::newRow("frmAuthor cmdOk") << "frmAuthor"
                                         << "cmdOk" << QPoint(68, 11);
    }

    void pointQueriesReachTheControls()
    {
        QFETCH(QString, window);
        QFETCH(QString, name);
        QFETCH(QPoint, point);
        auto& target = static_cast<QWidget&>(control(window, name));
        const QObjectList path = PathAt(root(window), target.mapToGlobal(point));
        QVERIFY(!path.isEmpty());
        auto* deepest = qobject_cast<QWidget*>(path.last());
        QVERIFY2(deepest == &target || target.isAncestorOf(deepest), qPrintable(deepest->objectName()));
    }

    void theMenuItemPressedThroughAccessibilityReturnsWithTheDialogOpen()
    {
        dialog->findChild<QPushButton*>("cmdOk")->click();
        QTRY_VERIFY(!dialog);
        QAccessibleInterface* menuItem = QAccessible::queryAccessibleInterface(window->menuBar())->child(0);
        QCOMPARE(menuItem->text(QAccessible::Name), "About The Author");
        menuItem->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        dialog = window->findChild<frmAuthor*>();
        QVERIFY(dialog && dialog->isVisible());
        QCOMPARE(QApplication::activeModalWidget(), dialog.data());

        QAccessibleInterface* bye = Reachable(root("frmAuthor")).value(&control("frmAuthor", "cmdOk"));
        bye->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QTRY_VERIFY(!dialog);
    }
};

QTEST_MAIN(AccessibilityTest)
#include "AccessibilityTest.moc"
