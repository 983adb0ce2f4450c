// SPDX-License-Identifier: GPL-3.0-or-later
// A picture control that draws its image unstretched and opaque at its top-left
// corner and reports clicks.
#pragma once

#include <QImage>
#include <QWidget>
#include <functional>

class TPictureBox : public QWidget {
public:
    TPictureBox(const QRect &geometry, QWidget *parent);

    const QImage &Picture() const { return m_picture; }
    void SetPicture(const QImage &picture);
    // The image to draw on; an empty picture becomes one of the control's size, as a canvas would.
    QImage &Canvas();

    std::function<void()> OnClick;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QImage m_picture;
};
