// SPDX-License-Identifier: GPL-3.0-or-later
// A titled group of radio buttons whose value is the index of the selected item.
#pragma once

#include <QGroupBox>
#include <QStringList>

class QAbstractButton;
class QButtonGroup;

class TRadioGroup : public QGroupBox {
public:
    TRadioGroup(const QString &title, const QStringList &items, QWidget *parent);
    int ItemIndex() const;
    void SetItemIndex(int index);
    QAbstractButton *Item(int index) const;

private:
    QButtonGroup *m_buttons;
};
