// SPDX-License-Identifier: GPL-3.0-or-later
// The rules window.
#include "help_u.h"

#include "data_file.h"
#include "design_font.h"
#include "rules_text.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

TfmHelp *fmHelp = nullptr;

namespace {

const QString RulesFileName = QStringLiteral("help.txt");

} // namespace

TfmHelp::TfmHelp() : TModalWindow(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(QStringLiteral("Правила игры"));
    setFont(DesignFont(WindowFontPixels));
    move(274, 153);
    resize(294, 255); // the designed 302 x 282 frame

    mmHelp = new QPlainTextEdit(QStringLiteral("mmHelp"), this);
    mmHelp->setReadOnly(true);
    // Keyboard focus and a cursor, so the text can be moved through without scroll bars.
    mmHelp->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    mmHelp->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    mmHelp->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mmHelp->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(mmHelp);
}

void TfmHelp::FormCreate()
{
    mmHelp->setPlainText(DecodeRulesText(ReadDataFile(RulesFileName)));
}
