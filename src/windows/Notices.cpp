// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/Notices.h"

#include <QMessageBox>
#include <QStringList>
#include <QWidget>

Notices::Notices(QWidget* parentWindow) : QObject(parentWindow), window(parentWindow) {}

void Notices::Raise(const QString& subject, const QString& text)
{
    const auto known = standing.find(subject);
    if (known != standing.end() && known->second == text) {
        return; // still the same condition: told already
    }
    standing[subject] = text;
    lastShown = text;
    ++shownCount;

    if (!box) {
        box = new QMessageBox(QMessageBox::Information, window->windowTitle(), QString(),
                              QMessageBox::Ok, window);
        box->setWindowModality(Qt::NonModal);
        // The user may be typing into the input box: the notice must not take the keys.
        box->setAttribute(Qt::WA_ShowWithoutActivating);
    }
    box->setText(StandingText());
    box->show();
}

void Notices::Settle(const QString& subject)
{
    if (standing.erase(subject) == 0 || !box) {
        return;
    }
    // A notice that no longer holds is taken back, such as a followed log that came back.
    if (standing.empty()) {
        box->hide();
    } else {
        box->setText(StandingText());
    }
}

bool Notices::Showing() const
{
    return box && box->isVisible();
}

QString Notices::StandingText() const
{
    QStringList texts;
    for (const auto& [name, standingText] : standing) {
        texts.append(standingText);
    }
    return texts.join(u"\n\n");
}
