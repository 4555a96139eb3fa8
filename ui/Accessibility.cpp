// SPDX-License-Identifier: MIT
#include "ui/Accessibility.h"

#include <QAccessibleWidget>
#include <QGroupBox>
#include <QWidget>

namespace tamberlow {

namespace {

    constexpr char LeftOutProperty[] = "tamberlowLeftOutOfAccessibility";

    // A picture box shows an image: its description is the one the window gives it, then its size.
    class AccessiblePictureBox final : public QAccessibleWidget {
    public:
        explicit AccessiblePictureBox(QWidget* box)
            : QAccessibleWidget(box, QAccessible::Graphic)
        {
        }

        QString text(QAccessible::Text kind) const override
        {
            if (kind != QAccessible::Description)
                return QAccessibleWidget::text(kind);
            const QString size = QString("%1 × %2 pixels").arg(widget()->width()).arg(widget()->height());
            const QString description = widget()->accessibleDescription();
            return description.isEmpty() ? size : description + ", " + size;
        }
    };

    // A widget that holds others. Qt's own interface counts every child widget; this one leaves
    // out those marked so, and is otherwise the same: a frame is still named by its caption.
    class AccessibleContainer final : public QAccessibleWidget {
    public:
        AccessibleContainer(QWidget* container, QAccessible::Role role)
            : QAccessibleWidget(container, role)
        {
        }

        QString text(QAccessible::Text kind) const override
        {
            QString text = QAccessibleWidget::text(kind);
            if (auto* frame = qobject_cast<QGroupBox*>(widget());
                frame && kind == QAccessible::Name && text.isEmpty())
                text = frame->title();
            return text;
        }

        int childCount() const override { return int(shownChildren().size()); }

        QAccessibleInterface* child(int index) const override
        {
            const QWidgetList children = shownChildren();
            return index >= 0 && index < children.size()
                ? QAccessible::queryAccessibleInterface(children[index])
                : nullptr;
        }

        int indexOfChild(const QAccessibleInterface* child) const override
        {
            return child ? int(shownChildren().indexOf(qobject_cast<QWidget*>(child->object()))) : -1;
        }

    private:
        QWidgetList shownChildren() const
        {
            QWidgetList children;
            for (QWidget* child : widget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                if (!child->isWindow() && !child->property(LeftOutProperty).toBool())
                    children << child;
            return children;
        }
    };

    QAccessibleInterface* Describe(const QString& className, QObject* object)
    {
        auto* widget = qobject_cast<QWidget*>(object);
        if (!widget)
            return nullptr;
        if (className == "tamberlow::PictureBoxWidget")
            return new AccessiblePictureBox(widget);
        // The windows hold their controls in frames, plain or captioned. Plain QWidgets are left to Qt:
        // a widget being destroyed is seen as one, whatever its class, and only Qt can tell not to
        // cache an interface for it.
        if (className == "QGroupBox")
            return new AccessibleContainer(widget, QAccessible::Grouping);
        if (className == "QFrame")
            return new AccessibleContainer(widget, QAccessible::Client);
        return nullptr;
    }

} // namespace

void InstallAccessibility()
{
    QAccessible::installFactory(Describe);
}

void LeaveOutOfAccessibility(QWidget& widget)
{
    widget.setProperty(LeftOutProperty, true);
}

} // namespace tamberlow
