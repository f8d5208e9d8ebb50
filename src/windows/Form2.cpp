// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/Form2.h"

#include "windows/Fonts.h"
#include "windows/WidgetLook.h"

#include <QFrame>
#include <QLabel>
#include <QPixmap>

namespace {

// The colour of the two underlined labels that only look like links.
const QColor LinkBlue(0, 0, 255);

QLabel* MakeLabel(QWidget* parent, const char* name, const QRect& place, const QString& text)
{
    auto* label = new QLabel(text, parent);
    // The object names match the member names the program knows the labels by.
    label->setObjectName(QLatin1StringView(name));
    label->setGeometry(place);
    // Texts are shown exactly as given, never read as rich text.
    label->setTextFormat(Qt::PlainText);
    return label;
}

// Looks like a link and, like every control here, reacts to nothing.
QLabel* MakeInertLink(QWidget* parent, const char* name, const QRect& place, const QString& text)
{
    QLabel* label = MakeLabel(parent, name, place, text);
    QFont font = label->font();
    font.setUnderline(true);
    label->setFont(font);
    SetColour(label, QPalette::WindowText, LinkBlue);
    return label;
}

} // namespace

// Qt::Window makes it a top-level window even if a parent is passed.
Form2::Form2(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("Form2"));
    // Deleted when closed; Form1's QPointer to it then reads null, and Info makes a new one.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral(" Info"));
    setWindowIcon(QIcon(QStringLiteral(":/kelvory-icon.png")));
    // CustomizeWindowHint drops the default buttons: only a title, system menu and close button
    // remain.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(407, 203);
    setFont(FormFont());
    // Needed so that the white Window colour is painted behind the labels.
    setAutoFillBackground(true);
    SetFixedBackground(this, QPalette::Window, Qt::white);

    Label1 = MakeLabel(this, "Label1", {8, 8, 377, 25}, QStringLiteral("Simple Kelvory"));
    Label1->setFont(TitleFont());
    SetColour(Label1, QPalette::WindowText, QColor(0, 0, 64));

    Label3 =
        MakeLabel(this, "Label3", {8, 40, 201, 17}, QStringLiteral("by the Kelvory developers"));
    Label8 = MakeLabel(this, "Label8", {8, 64, 49, 17}, QStringLiteral("Kelvory"));
    QFont bold = FormFont();
    bold.setBold(true);
    Label8->setFont(bold);

    // A captionless frame: an etched rectangle on the window's white.
    Frame1 = new QFrame(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setFrameStyle(QFrame::Box | QFrame::Sunken);
    Frame1->setGeometry(8, 88, 233, 41);
    // A child of Frame1, so its place is relative to the frame: at 16, 104 in the window.
    Label2 = MakeLabel(Frame1, "Label2", {8, 16, 217, 17},
                       QStringLiteral("Version 0.9    (March 14, 2010)"));
    Label2->setAlignment(Qt::AlignCenter);

    Label6 = MakeLabel(this, "Label6", {8, 144, 57, 17}, QStringLiteral("Homepage:"));
    Label4 = MakeInertLink(this, "Label4", {72, 144, 121, 17}, QStringLiteral("see README"));
    Label7 = MakeLabel(this, "Label7", {8, 168, 41, 17}, QStringLiteral("e-mail:"));
    Label5 = MakeInertLink(this, "Label5", {72, 168, 121, 17}, QStringLiteral("not published"));

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(256, 40, 141, 157);
    Image1->setPixmap(QPixmap(QStringLiteral(":/kelvory-picture.png")));
    // The square picture fills the taller control, as the form was drawn.
    Image1->setScaledContents(true);

    // Last, after setFixedSize, so that it centres by its final size.
    CentreOnScreen(this);
}
