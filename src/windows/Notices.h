// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>

#include <map>

class QWidget;
class QMessageBox;

// Notices about the output files that must not get in the way of typing: shown without
// taking the keyboard focus, and not shown again while the same condition lasts.
class Notices : public QObject {
    Q_OBJECT

public:
    explicit Notices(QWidget* window);

    // Tells the user text about subject, unless the same text about it is already known.
    void Raise(const QString& subject, const QString& text);
    // The condition about subject has ended: its text leaves the notice (which closes when
    // nothing else stands), and a recurrence will be told again.
    void Settle(const QString& subject);

    bool Showing() const;

    // The text shown last, for tests.
    QString LastShown() const { return lastShown; }
    int ShownCount() const { return shownCount; }

private:
    QString StandingText() const;

    QWidget* window;
    QMessageBox* box = nullptr;
    std::map<QString, QString> standing;
    QString lastShown;
    int shownCount = 0;
};
