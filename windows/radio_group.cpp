// SPDX-License-Identifier: GPL-3.0-or-later
// A titled group of radio buttons.
#include "radio_group.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QVBoxLayout>

TRadioGroup::TRadioGroup(const QString &title, const QStringList &items, QWidget *parent)
    : QGroupBox(title, parent), m_buttons(new QButtonGroup(this))
{
    auto *layout = new QVBoxLayout(this);
    for (int i = 0; i < items.size(); ++i) {
        auto *button = new QRadioButton(items[i], this);
        // The button's id is its position in the list, which lets the other methods use ids as
        // indexes.
        m_buttons->addButton(button, i);
        layout->addWidget(button);
    }
}

int TRadioGroup::ItemIndex() const
{
    // Gives -1 while no button is checked.
    return m_buttons->checkedId();
}

void TRadioGroup::SetItemIndex(int index)
{
    // The index must belong to an item, as button() returns null for an unknown id. Checking one
    // button unchecks the others, since a QButtonGroup is exclusive by default.
    m_buttons->button(index)->setChecked(true);
}

QAbstractButton *TRadioGroup::Item(int index) const
{
    return m_buttons->button(index);
}
