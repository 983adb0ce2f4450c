// SPDX-License-Identifier: GPL-3.0-or-later
// What the game says to a screen reader without a key pressed for it: with Qt 6.8 and later
// an announcement (QAccessibleAnnouncementEvent); before it, a label that screen readers take
// as a notification and read each time it is shown anew (it draws nothing, so the window
// looks as before). The label holds the latest news in both. It gives way to announcements
// alone once the oldest Qt the game builds with is 6.8 (Debian 12 has 6.4).
#pragma once

#include <QLabel>

class TAnnouncer : public QLabel {
public:
    explicit TAnnouncer(QWidget *parent);

    void Announce(const QString &text);
    // Hidden and empty, so that nothing stale is read.
    void Clear();

protected:
    void paintEvent(QPaintEvent *event) override;
};

// Makes screen readers see announcers as notifications; once the application exists.
void InstallAnnouncerAccessibility();
