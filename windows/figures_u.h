// SPDX-License-Identifier: GPL-3.0-or-later
// The figures on the game field: a picture control that leaves its picture's
// transparent colour (the colour of the bottom-left pixel) unpainted.
#pragma once

#include <QImage>
#include <QWidget>

class TFigure : public QWidget {
    Q_OBJECT

public:
    explicit TFigure(QWidget *owner);
    const QImage &Picture() const { return m_picture; }

protected:
    void LoadPicture(const QString &fileName);
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_picture; // with the transparent colour's pixels made fully transparent
};

class TMatch : public TFigure {
    Q_OBJECT

public:
    explicit TMatch(QWidget *owner);
};

class TKey : public TFigure {
    Q_OBJECT

public:
    explicit TKey(QWidget *owner);
};

class TFlag : public TFigure {
    Q_OBJECT

public:
    explicit TFlag(QWidget *owner);
};
