// SPDX-License-Identifier: GPL-3.0-or-later
// A picture control that reports clicks.
#include "picture_box.h"

#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {

// Presents a picture box to assistive tools as a radio button. Its state is read from the box on
// each query, so no copy of the choice is kept here that could go stale.
class TAccessiblePictureBox : public QAccessibleWidget {
public:
    explicit TAccessiblePictureBox(TPictureBox *box) : QAccessibleWidget(box, QAccessible::RadioButton) {}

    QAccessible::State state() const override
    {
        QAccessible::State result = QAccessibleWidget::state();
        result.checkable = true;
        result.checked = static_cast<const TPictureBox *>(widget())->Checked();
        result.focusable = true;
        return result;
    }
};

// Qt offers objects to this factory when it needs an accessible interface. The class name it
// passes is ignored: TPictureBox has no Q_OBJECT, so the name would be that of QWidget, and the
// cast tells the boxes apart instead. Null leaves the object to other factories.
QAccessibleInterface *pictureBoxInterface(const QString &, QObject *object)
{
    if (auto *box = dynamic_cast<TPictureBox *>(object))
        return new TAccessiblePictureBox(box);
    return nullptr;
}

// The picture boxes beside this one, in the order they were made.
QList<TPictureBox *> group(TPictureBox *box)
{
    QList<TPictureBox *> result;
    for (QObject *sibling : box->parent()->children())
        if (auto *picture = dynamic_cast<TPictureBox *>(sibling))
            result << picture;
    return result;
}

} // namespace

TPictureBox::TPictureBox(const QRect &geometry, QWidget *parent) : QWidget(parent)
{
    setGeometry(geometry);
}

void TPictureBox::SetPicture(const QImage &picture)
{
    // A fixed 32-bit format lets code drawing on Canvas() set pixels by colour value; in a palette
    // image, setPixel would take an index.
    m_picture = picture.isNull() ? picture : picture.convertToFormat(QImage::Format_RGB32);
    update();
}

QImage &TPictureBox::Canvas()
{
    if (m_picture.isNull()) {
        m_picture = QImage(size(), QImage::Format_RGB32);
        m_picture.fill(Qt::white);
    }
    // The repaint is only queued here, so what the caller draws before returning to the event loop
    // is included. A reference kept for later drawing would need another update().
    update();
    return m_picture;
}

void TPictureBox::SetChecked(bool checked)
{
    if (checked == m_checked)
        return;
    m_checked = checked;
    QAccessible::State changed;
    // This marks which state changed, not its new value; a listener gets that from state(), so
    // m_checked has to be set first.
    changed.checked = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
}

void TPictureBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.drawImage(0, 0, m_picture);
    // Only once the keyboard moves the focus in the window, as browsers show focus-visible,
    // and inside the frame that marks the chosen picture, which stays whole.
    if (hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange)) {
        painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
        // A one-pixel pen draws the right and bottom lines one pixel beyond the rectangle's size,
        // hence the extra 1. In a 25 x 75 box the cue covers columns 3 to 21 and rows 3 to 71,
        // leaving three pixels free on each side.
        painter.drawRect(rect().adjusted(FocusCueInset, FocusCueInset, -FocusCueInset - 1, -FocusCueInset - 1));
    }
}

void TPictureBox::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && OnClick)
        OnClick();
}

void TPictureBox::keyPressEvent(QKeyEvent *event)
{
    const QList<TPictureBox *> pictures = group(this);
    const qsizetype here = pictures.indexOf(this);
    qsizetype next = here;
    switch (event->key()) {
    case Qt::Key_Left:
    // Adding the size first keeps the remainder from going negative: from the first of three, (0 +
    // 3 - 1) % 3 gives 2, the last.
    case Qt::Key_Up: next = (here + pictures.size() - 1) % pictures.size(); break;
    case Qt::Key_Right:
    case Qt::Key_Down: next = (here + 1) % pictures.size(); break;
    case Qt::Key_Space:
        if (OnClick)
            OnClick();
        return;
    default: QWidget::keyPressEvent(event); return;
    }
    window()->setAttribute(Qt::WA_KeyboardFocusChange);
    // Only the focus moves; the choice waits for Space. The attribute above is set first so that
    // the repaint on focus shows the cue.
    pictures[next]->setFocus(Qt::OtherFocusReason);
}

void TPictureBox::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    update();
}

void TPictureBox::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    update();
}

void InstallPictureBoxAccessibility()
{
    QAccessible::installFactory(pictureBoxInterface);
}
