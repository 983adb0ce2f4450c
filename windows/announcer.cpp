// SPDX-License-Identifier: GPL-3.0-or-later
// The game's announcements to screen readers.
#include "announcer.h"

#include <QAccessibleWidget>

namespace {

// Exposes a label to assistive technology as a notification whose name is its current text. The
// factory wraps each TAnnouncer in this interface, and Announce changes the text before showing
// the label again.
class TAccessibleAnnouncer : public QAccessibleWidget {
public:
    explicit TAccessibleAnnouncer(TAnnouncer *announcer) : QAccessibleWidget(announcer, QAccessible::Notification) {}

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name)
            return static_cast<const TAnnouncer *>(widget())->text();
        return QAccessibleWidget::text(kind);
    }
};

// Null for other objects lets Qt go on to its other factories.
QAccessibleInterface *announcerInterface(const QString &, QObject *object)
{
    if (auto *announcer = dynamic_cast<TAnnouncer *>(object))
        return new TAccessibleAnnouncer(announcer);
    return nullptr;
}

} // namespace

TAnnouncer::TAnnouncer(QWidget *parent) : QLabel(parent)
{
    setGeometry(0, 0, 1, 1);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TAnnouncer::Announce(const QString &text)
{
    setText(text);
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    // Orca 51 reads announcements alone: of a notification shown or changed, only its role.
    // So the label stays hidden, and holds the news for the game's own use.
    QAccessibleAnnouncementEvent announcement(this, text);
    QAccessible::updateAccessibility(&announcement);
#else
    // Screen readers read a notification when it appears.
    hide();
    show();
#endif
}

void TAnnouncer::Clear()
{
    hide();
    clear();
}

// Skips QLabel's drawing, so the label can be shown without its text appearing.
void TAnnouncer::paintEvent(QPaintEvent *) {}

void InstallAnnouncerAccessibility()
{
    QAccessible::installFactory(announcerInterface);
}
