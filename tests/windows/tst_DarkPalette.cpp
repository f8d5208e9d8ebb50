// SPDX-License-Identifier: GPL-3.0-or-later
// A dark desktop theme gives light text colours. Every text the windows show must still
// be readable on the background it is drawn on, fixed or the theme's own.
#include "WindowTestKit.h"
#include "windows/Form2.h"
#include "windows/LegacyScrollBar.h"
#include "windows/OptionArray.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include <cmath>
#include <set>

using namespace WindowTestKit;

namespace {

// A dark theme, as a platform theme hands it to Qt.
QPalette DarkPalette()
{
    QPalette palette(QColor(53, 53, 53));
    palette.setColor(QPalette::Window, QColor(53, 53, 53));
    palette.setColor(QPalette::WindowText, QColor(238, 238, 236));
    palette.setColor(QPalette::Base, QColor(45, 45, 45));
    palette.setColor(QPalette::AlternateBase, QColor(60, 60, 60));
    palette.setColor(QPalette::Text, QColor(238, 238, 236));
    palette.setColor(QPalette::Button, QColor(70, 70, 70));
    palette.setColor(QPalette::ButtonText, QColor(238, 238, 236));
    palette.setColor(QPalette::Highlight, QColor(21, 83, 158));
    palette.setColor(QPalette::HighlightedText, QColor(255, 255, 255));
    return palette;
}

// The contrast ratio of two colours as the usual accessibility rules define it.
double Luminance(const QColor& colour)
{
    const auto channel = [](double value) {
        return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) +
           0.0722 * channel(colour.blueF());
}

double ContrastRatio(const QColor& a, const QColor& b)
{
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

constexpr double LeastContrast = 4.5;

// Whether a widget fills its own background: text boxes and push buttons do, and any
// widget set to; the others show their parent's.
bool PaintsOwnBackground(const QWidget* widget)
{
    return widget->isWindow() || widget->autoFillBackground() ||
           qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QPushButton*>(widget);
}

QColor BackgroundUnder(const QWidget* widget)
{
    while (!PaintsOwnBackground(widget)) {
        widget = widget->parentWidget();
    }
    return widget->palette().color(widget->backgroundRole());
}

// The colour roles a widget's text is drawn in: its foreground role; group frames draw
// their captions in either text colour, and menu bars draw their items in the button-text
// colour.
QList<QPalette::ColorRole> TextRoles(const QWidget* widget)
{
    QList<QPalette::ColorRole> roles{widget->foregroundRole()};
    if (qobject_cast<const QGroupBox*>(widget)) {
        roles << QPalette::Text << QPalette::WindowText;
    }
    if (qobject_cast<const QMenuBar*>(widget)) {
        roles << QPalette::ButtonText;
    }
    return roles;
}

// Widgets that show a text: labels, text boxes, captioned buttons and frames, menu bars.
bool ShowsText(const QWidget* widget)
{
    if (const auto* label = qobject_cast<const QLabel*>(widget)) {
        return !label->text().isEmpty();
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
        return !button->text().isEmpty();
    }
    if (const auto* frame = qobject_cast<const QGroupBox*>(widget)) {
        return !frame->title().isEmpty();
    }
    return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QPlainTextEdit*>(widget) ||
           qobject_cast<const QMenuBar*>(widget);
}

void VerifyReadable(const QWidget* window, const QString& state)
{
    int checked = 0;
    for (const QWidget* widget : window->findChildren<QWidget*>()) {
        if (!widget->isVisible() || !ShowsText(widget)) {
            continue;
        }
        // A scroll area's text is drawn on its viewport.
        const auto* area = qobject_cast<const QAbstractScrollArea*>(widget);
        const QWidget* painted = area ? area->viewport() : widget;
        const QColor background = BackgroundUnder(painted);
        for (const QPalette::ColorRole role : TextRoles(painted)) {
            const QColor text = painted->palette().color(role);
            const double ratio = ContrastRatio(text, background);
            QVERIFY2(
                ratio >= LeastContrast,
                qPrintable(QStringLiteral("%1: %2 (%3) on %4, ratio %5")
                               .arg(state, widget->objectName(), text.name(), background.name())
                               .arg(ratio, 0, 'f', 2)));
        }
        ++checked;
    }
    QVERIFY(checked > 0);
}

} // namespace

class TestDarkPalette : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void mainWindowAtEveryBoxColour();
    void infoWindow();
    void controlStatesStandOut();

private:
    ScratchDirectory scratch;
};

void TestDarkPalette::initTestCase()
{
    InstallFontSubstitutes();
    QApplication::setPalette(DarkPalette());
    QApplication::setPalette(DarkPalette(), "QLineEdit");
}

void TestDarkPalette::mainWindowAtEveryBoxColour()
{
    Form1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    std::set<QRgb> boxColours;
    const auto verifyState = [&](const QString& state) {
        for (int k = 0; k < ChannelCount; ++k) {
            boxColours.insert(Colour(form, k).rgb());
        }
        VerifyReadable(&form, state);
    };

    verifyState(QStringLiteral("at start"));
    form.Text3->setPlainText(QStringLiteral("typed"));
    verifyState(QStringLiteral("with typed text"));

    form.Check1->click();
    LoadFrames(form, 12);
    for (int frame = 1; frame <= 12; ++frame) {
        form.HScroll1->SetValue(frame);
        verifyState(QStringLiteral("frame %1 with the limit check").arg(frame));
    }
    QTest::mouseClick(form.Option1->button(5), Qt::LeftButton);
    verifyState(QStringLiteral("channel 5 chosen"));
    form.Check1->click();
    verifyState(QStringLiteral("limit check off"));

    const std::set<QRgb> everyColour{ColorWhite.rgb(), ColorSelected.rgb(), ColorInRange.rgb(),
                                     ColorOutOfRange.rgb(), WindowBackgroundColour().rgb()};
    QCOMPARE(boxColours, everyColour);
}

void TestDarkPalette::infoWindow()
{
    Form2 info;
    info.show();
    QVERIFY(QTest::qWaitForWindowExposed(&info));
    VerifyReadable(&info, QStringLiteral("info window"));
}

namespace {

// The strongest contrast between the same pixel of two pictures of a control: what a user
// has to go by to tell its two states apart. 3 : 1 is the usual least for the parts of a
// control.
double StrongestChange(const QImage& before, const QImage& after)
{
    double strongest = 1;
    for (int y = 0; y < std::min(before.height(), after.height()); ++y) {
        for (int x = 0; x < std::min(before.width(), after.width()); ++x) {
            strongest =
                std::max(strongest, ContrastRatio(before.pixelColor(x, y), after.pixelColor(x, y)));
        }
    }
    return strongest;
}

constexpr double LeastControlContrast = 3.0;

} // namespace

void TestDarkPalette::controlStatesStandOut()
{
    Form1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    LoadFrames(form, 12);

    QRadioButton* option = form.Option1->button(5);
    const QImage unchosen = option->grab().toImage();
    QTest::mouseClick(option, Qt::LeftButton);
    QVERIFY(option->isChecked());
    QVERIFY2(StrongestChange(unchosen, option->grab().toImage()) >= LeastControlContrast,
             "the chosen channel's button cannot be told from the others");

    const QImage unticked = form.Check1->grab().toImage();
    form.Check1->click();
    QVERIFY2(StrongestChange(unticked, form.Check1->grab().toImage()) >= LeastControlContrast,
             "the tick of \"check limits\" cannot be seen");

    // The scroll bar's thumb differs from its track only by a light shade, as the style
    // draws it on a light desktop: on a dark one it must look just the same, since the
    // dark theme's shades vanish on the fixed grey.
    form.HScroll1->SetValue(12);
    const QImage onDarkDesktop = form.HScroll1->grab().toImage();
    const QPalette dark = QApplication::palette();
    QApplication::setPalette(form.style()->standardPalette());
    QApplication::setPalette(form.style()->standardPalette(), "QLineEdit");
    Form1 lightForm;
    lightForm.show();
    QVERIFY(QTest::qWaitForWindowExposed(&lightForm));
    LoadFrames(lightForm, 12);
    lightForm.HScroll1->SetValue(12);
    const QImage onLightDesktop = lightForm.HScroll1->grab().toImage();
    QApplication::setPalette(dark);
    QApplication::setPalette(dark, "QLineEdit");
    QVERIFY2(onDarkDesktop == onLightDesktop,
             "the scroll bar takes the dark theme's shades on the fixed grey");
}

QTEST_MAIN(TestDarkPalette)
#include "tst_DarkPalette.moc"
