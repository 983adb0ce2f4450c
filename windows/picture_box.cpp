// SPDX-License-Identifier: GPL-3.0-or-later
// A picture control that reports clicks.
#include "picture_box.h"

#include <QMouseEvent>
#include <QPainter>

TPictureBox::TPictureBox(const QRect &geometry, QWidget *parent) : QWidget(parent)
{
    setGeometry(geometry);
}

void TPictureBox::SetPicture(const QImage &picture)
{
    m_picture = picture.isNull() ? picture : picture.convertToFormat(QImage::Format_RGB32);
    update();
}

QImage &TPictureBox::Canvas()
{
    if (m_picture.isNull()) {
        m_picture = QImage(size(), QImage::Format_RGB32);
        m_picture.fill(Qt::white);
    }
    update();
    return m_picture;
}

void TPictureBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.drawImage(0, 0, m_picture);
}

void TPictureBox::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && OnClick)
        OnClick();
}
