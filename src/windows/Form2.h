// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

class QFrame;
class QLabel;

// The info window: the program's title, version line and picture. Nothing in it acts.
// It is a window of its own, not a child of the main window, so that it stays open when
// the main window is closed; it is deleted when closed.
class Form2 : public QWidget {
    Q_OBJECT

public:
    explicit Form2(QWidget* parent = nullptr);

    QLabel* Label1 = nullptr; // title
    QLabel* Label2 = nullptr; // version line
    QLabel* Label3 = nullptr; // attribution
    QLabel* Label4 = nullptr; // home page
    QLabel* Label5 = nullptr; // e-mail
    QLabel* Label6 = nullptr; // "Homepage:"
    QLabel* Label7 = nullptr; // "e-mail:"
    QLabel* Label8 = nullptr; // short identifier
    QFrame* Frame1 = nullptr; // holds the version line
    QLabel* Image1 = nullptr;
};
