// SPDX-License-Identifier: GPL-3.0-or-later
// A picture control that draws its image unstretched and opaque at its top-left
// corner and reports clicks. Among the pictures of one group it is also a choice for the
// keyboard: the arrow keys move between them and Space clicks the one with the focus.
#pragma once

#include <QImage>
#include <QWidget>
#include <functional>

class TPictureBox : public QWidget {
public:
    // The keyboard's focus cue is drawn this far inside the edges.
    static constexpr int FocusCueInset = 3;

    TPictureBox(const QRect &geometry, QWidget *parent);

    const QImage &Picture() const { return m_picture; }
    void SetPicture(const QImage &picture);
    // The image to draw on; an empty picture becomes one of the control's size, as a canvas would.
    QImage &Canvas();

    // Whether it is the group's chosen picture, as screen readers are told.
    bool Checked() const { return m_checked; }
    void SetChecked(bool checked);

    std::function<void()> OnClick;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    QImage m_picture;
    bool m_checked = false;
};

// Makes screen readers see picture boxes as choices, named and checked.
void InstallPictureBoxAccessibility();
