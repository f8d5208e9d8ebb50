// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/Form1.h"

#include "decoding/ChannelTable.h"
#include "handlers/ChannelSelection.h"
#include "handlers/FrameView.h"
#include "handlers/InputReload.h"
#include "handlers/LimitCheck.h"
#include "handlers/ListenHandlers.h"
#include "handlers/LoadHandlers.h"
#include "loading/TypedText.h"
#include "soundcard/MakeSoundSource.h"
#include "windows/ChannelChart.h"
#include "windows/Colours.h"
#include "windows/FileChooser.h"
#include "windows/FittingText.h"
#include "windows/Fonts.h"
#include "windows/Form2.h"
#include "windows/LegacyScrollBar.h"
#include "windows/ListenWindow.h"
#include "windows/LogFollower.h"
#include "windows/Notices.h"
#include "windows/OptionArray.h"
#include "windows/WidgetLook.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextDocument>

namespace {

// Every place and size below is in device-independent pixels, as the form was drawn at
// 96 dots per inch.
constexpr int ClientWidthPx = 767;
// The fixed client size; with the layout's SetFixedSize below, the window takes this plus the menu
// bar and cannot be resized.
constexpr int ClientHeightPx = 711;
// The form's own grey, also the back of the read-only frame line, the frame counter and the log
// path box, so that they read as part of the form.
const QColor FormGrey(224, 224, 224);
const QColor CaptionGrey(64, 64, 64);

// The four cells of one channel's row, from left to right.
enum class GridColumn { Option, Name, Value, Unit };

// The place of one cell of the channel grid inside the Telemetry frame: three columns of
// eight channels, each row an option button, a name, a value box and a unit.
QRect GridCellRect(GridColumn column, int channel)
{
    // For example, channel 13 lies in column 13 / 8 = 1, so leftPx is 248, and in row 13 % 8 = 5,
    // so topPx is 32 + 80 = 112; its value box is then {408, 112, 49, 19}.
    const int leftPx = 248 * (channel / 8);
    const int topPx = 32 + 16 * (channel % 8);
    switch (column) {
    case GridColumn::Option:
        return {8 + leftPx, topPx, 17, 17};
    case GridColumn::Name:
        // The last name label stops short of the frame's right edge.
        return {32 + leftPx, topPx, channel == ChannelCount - 1 ? 113 : 121, 17};
    case GridColumn::Value:
        return {160 + leftPx, topPx, 49, 19};
    case GridColumn::Unit:
        return {216 + leftPx, topPx, 25, 17};
    }
    // Reached only for a value outside the four enumerators: an empty rectangle.
    return {};
}

// The per-channel object names, such as "Text1_5" for the value box of channel 5.
QString IndexedName(const char* arrayName, int index)
{
    return QLatin1StringView(arrayName) + u'_' + QString::number(index);
}

QLabel* MakeGridLabel(QWidget* frame, const QString& name, const QRect& place)
{
    auto* label = new QLabel(frame);
    label->setObjectName(name);
    label->setGeometry(place);
    // Names and units come from the channel table; plain text shows them as written, where Qt's
    // automatic format could take one for rich text.
    label->setTextFormat(Qt::PlainText);
    label->setFont(FormFont());
    SetColour(label, QPalette::WindowText, FixedTextColour);
    return label;
}

QGroupBox* MakeCaptionedFrame(QWidget* client, const QString& name, const QString& caption,
                              const QRect& place)
{
    auto* frame = new QGroupBox(caption, client);
    frame->setObjectName(name);
    frame->setGeometry(place);
    frame->setFont(FrameCaptionFont());
    // Styles draw the caption in either colour; the controls inside set their own back.
    SetColour(frame, QPalette::WindowText, CaptionGrey);
    SetColour(frame, QPalette::Text, CaptionGrey);
    return frame;
}

} // namespace

// CommonDialog1 reads LastLoadedLog each time it is called, not once here, so the dialog opens in
// the folder of the latest load.
Form1::Form1(QWidget* parent)
    : QMainWindow(parent),
      CommonDialog1([this] { return ChooseLogFile(this, LogDialogFolder(LastLoadedLog)); })
{
    setWindowTitle(QStringLiteral("Kelvory"));
    setWindowIcon(QIcon(QStringLiteral(":/kelvory-icon.png")));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFont(FormFont());
    SetFixedBackground(this, QPalette::Window, FormGrey);

    auto* client = new QWidget(this);
    client->setFixedSize(ClientWidthPx, ClientHeightPx);
    setCentralWidget(client);
    // With the client's fixed size, this makes the whole window keep its size.
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    // The controls must all exist before ConnectInputs, which connects to their pointers.
    BuildMenus();
    BuildInputArea(client);
    BuildTelemetryGrid(client);
    BuildGraph(client);
    BuildBottomBar(client);
    OutputNotices = new Notices(this);
    // The first callback reloads the followed path through LoadLogFile, passing on whether an
    // unterminated last line is left unread; the second tells the follower when it must not reload
    // now.
    Follower = new LogFollower(
        {[this](const QString& path, bool leaveUnterminatedLastLine) {
             return LoadLogFile(*this, path,
                                LogReload{true, LogScanOptions{leaveUnterminatedLastLine}});
         },
         // The File, Open dialog, a message box, a load, or the user dragging the scroll
         // bar's thumb to a frame.
         [this] {
             return LoadGuard.Running() || QApplication::activeModalWidget() != nullptr ||
                    HScroll1->isSliderDown();
         }},
        this);

    // After the controls, OutputNotices and Follower exist: the "Follow Log" item connects
    // straight to Follower.
    ConnectInputs();
    ApplyStartState();
    // Last, once the window's size is fixed, so that it is centred by its final size.
    CentreOnScreen(this);
}

Form1::~Form1()
{
    // The info window has no parent, so nothing else deletes it. If the user closed it,
    // WA_DeleteOnClose already deleted it, the QPointer reads null, and this delete does nothing.
    delete infoWindow;
    // Ends a listening that outlived this window's close box: the log and audio close whole.
    delete listenWindow;
}

void Form1::BuildMenus()
{
    // The menu bar draws its items in the button-text colour on the form's grey.
    SetColour(menuBar(), QPalette::ButtonText, FixedTextColour);
    MnuFile = menuBar()->addMenu(QStringLiteral("File"));
    MnuFile->setObjectName(QStringLiteral("MnuFile"));
    MenuFileOpen = MnuFile->addAction(QStringLiteral("Open"));
    MenuFileOpen->setObjectName(QStringLiteral("MenuFileOpen"));
    MenuFileListen = MnuFile->addAction(QStringLiteral("Listen"));
    MenuFileListen->setObjectName(QStringLiteral("MenuFileListen"));
    MenuFileFollow = MnuFile->addAction(QStringLiteral("Follow Log"));
    MenuFileFollow->setObjectName(QStringLiteral("MenuFileFollow"));
    // The checkable items report through toggled, which ConnectInputs uses for them.
    MenuFileFollow->setCheckable(true);
    MenuFileJoin = MnuFile->addAction(QStringLiteral("Join Split Frames"));
    MenuFileJoin->setObjectName(QStringLiteral("MenuFileJoin"));
    MenuFileJoin->setCheckable(true);
    MenuFilePartial = MnuFile->addAction(QStringLiteral("Partial Frames"));
    MenuFilePartial->setObjectName(QStringLiteral("MenuFilePartial"));
    MenuFilePartial->setCheckable(true);
    MnuFile->addSeparator();
    MenuFileExit = MnuFile->addAction(QStringLiteral("Exit"));
    MenuFileExit->setObjectName(QStringLiteral("MenuFileExit"));
    // Info is an action on the bar itself rather than a menu, so one click triggers it.
    MnuInfo = menuBar()->addAction(QStringLiteral("Info"));
    MnuInfo->setObjectName(QStringLiteral("MnuInfo"));
}

void Form1::BuildInputArea(QWidget* client)
{
    // A rule along the top of the client, just under the menu bar, in the palette's text colour.
    MakeRule(client, QStringLiteral("Line1"), 0, 768,
             QApplication::palette().color(QPalette::WindowText));

    Text3 = new QPlainTextEdit(client);
    Text3->setObjectName(QStringLiteral("Text3"));
    Text3->setGeometry(8, 8, 753, 137);
    Text3->setFont(InputFont());
    // Always shown, so the text keeps the same width whether or not it overflows.
    Text3->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab moves focus on rather than typing a tab, so the keyboard can leave the box.
    Text3->setTabChangesFocus(true);
    SetFixedBackground(Text3, QPalette::Base, QColor(240, 240, 240));

    Command1 = new QPushButton(QStringLiteral("CLS"), client);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setGeometry(728, 144, 33, 25);

    Text6 = new QLineEdit(client);
    Text6->setObjectName(QStringLiteral("Text6"));
    Text6->setGeometry(8, 147, 721, 24);
    // Read-only: the program writes the current frame line here.
    Text6->setReadOnly(true);
    Text6->setFont(FrameLineFont());
    SetFixedBackground(Text6, QPalette::Base, FormGrey);

    // The rule between the input area and the Telemetry frame, which starts at 184.
    MakeRule(client, QStringLiteral("Line2"), 176, 768, QColor(128, 128, 128));
}

void Form1::BuildTelemetryGrid(QWidget* client)
{
    Frame2 = MakeCaptionedFrame(client, QStringLiteral("Frame2"), QStringLiteral("Telemetry"),
                                {8, 184, 753, 177});
    // The buttons are children of the frame, so GridCellRect places are relative to it.
    Option1 = new OptionArray(Frame2, QStringLiteral("Option1"), ChannelCount);
    for (int k = 0; k < ChannelCount; ++k) {
        Option1->button(k)->setGeometry(GridCellRect(GridColumn::Option, k));
        UseLightControlColours(Option1->button(k));

        Label1[k] =
            MakeGridLabel(Frame2, IndexedName("Label1", k), GridCellRect(GridColumn::Name, k));

        // Read-only value boxes; the program fills them and colours the selected channel's box.
        auto* box = new QLineEdit(Frame2);
        box->setObjectName(IndexedName("Text1", k));
        box->setGeometry(GridCellRect(GridColumn::Value, k));
        box->setReadOnly(true);
        box->setFont(FormFont());
        Text1[k] = box;

        Label2[k] =
            MakeGridLabel(Frame2, IndexedName("Label2", k), GridCellRect(GridColumn::Unit, k));
    }
}

void Form1::BuildGraph(QWidget* client)
{
    Frame1 = MakeCaptionedFrame(client, QStringLiteral("Frame1"), QStringLiteral("Graph"),
                                {8, 368, 753, 305});
    // Placed below the frame's caption, inside its border.
    MSChart1 = new ChannelChart(Frame1);
    MSChart1->setObjectName(QStringLiteral("MSChart1"));
    MSChart1->setGeometry(8, 16, 737, 281);
    MSChart1->setToolTip(QStringLiteral("graphical value"));
}

void Form1::BuildBottomBar(QWidget* client)
{
    Text7 = new QLineEdit(client);
    Text7->setObjectName(QStringLiteral("Text7"));
    Text7->setGeometry(8, 680, 469, 17);
    // The path of the loaded log: frameless, in caption grey on the form's grey.
    Text7->setFrame(false);
    SetColour(Text7, QPalette::Base, FormGrey);
    SetColour(Text7, QPalette::Text, CaptionGrey);

    Check1 = new QCheckBox(QStringLiteral("check limits"), client);
    Check1->setObjectName(QStringLiteral("Check1"));
    Check1->setGeometry(484, 680, 89, 17);
    UseLightControlColours(Check1);

    Text2 = new QLineEdit(client);
    Text2->setObjectName(QStringLiteral("Text2"));
    // Wide enough for "#999999 / 999999" in the form's font; a longer count shrinks it.
    Text2->setGeometry(576, 680, 97, 19);
    Text2->setFrame(false);
    Text2->setReadOnly(true);
    Text2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    SetFixedBackground(Text2, QPalette::Base, FormGrey);
    // KeepTextWhole keeps the font Text2 has now, the form's font inherited through its parents,
    // as the full size; a later setFont on Text2 would be replaced at its next text change.
    KeepTextWhole(Text2);

    HScroll1 = new LegacyScrollBar(client);
    HScroll1->setObjectName(QStringLiteral("HScroll1"));
    HScroll1->setGeometry(680, 680, 81, 25);
    UseLightControlColours(HScroll1);
    // Focus goes from the check box straight to the scroll bar, rather than through the frame
    // counter made between them.
    QWidget::setTabOrder(Check1, HScroll1);
}

// Every handler that loads or depends on a load goes through LoadGuard.Run under its own name;
// Listen, Follow, Exit, Info and CLS call their routines at once.
void Form1::ConnectInputs()
{
    // Menus.
    connect(MenuFileOpen, &QAction::triggered, this,
            [this] { LoadGuard.Run(u"open"_qs, [this] { OnMenuFileOpen(*this); }); });
    connect(MenuFileListen, &QAction::triggered, this, [this] { OnMenuFileListen(*this); });
    // The checked state goes straight to the follower, with no load involved.
    connect(MenuFileFollow, &QAction::toggled, Follower, &LogFollower::SetEnabled);
    // A toggle that waits for a load reads the item's state when it runs, so that toggles
    // made meanwhile end in the state the user left.
    connect(MenuFileJoin, &QAction::toggled, this, [this] {
        LoadGuard.Run(u"join"_qs,
                      [this] { OnMenuFileJoinToggled(*this, MenuFileJoin->isChecked()); });
    });
    connect(MenuFilePartial, &QAction::toggled, this, [this] {
        LoadGuard.Run(u"partial"_qs,
                      [this] { OnMenuFilePartialToggled(*this, MenuFilePartial->isChecked()); });
    });
    // Closes every top-level window, the info and Listen windows included, then ends the event
    // loop.
    connect(MenuFileExit, &QAction::triggered, this, [] {
        QApplication::closeAllWindows();
        QApplication::quit();
    });
    connect(MnuInfo, &QAction::triggered, this, &Form1::ShowInfoWindow);

    // The input box and its button.
    connect(Text3, &QPlainTextEdit::textChanged, this,
            [this] { LoadGuard.Run(u"input"_qs, [this] { LoadPastedText(*this); }); });
    connect(Command1, &QPushButton::clicked, this, [this] { OnCommand1Click(*this); });

    // Navigation, channel choice and the limit check.
    connect(HScroll1, &LegacyScrollBar::changed, this,
            [this] { LoadGuard.Run(u"frame"_qs, [this] { OnHScroll1Change(*this); }); });
    // k is copied into the inner lambda, so it is still there if the run happens later.
    connect(Option1, &OptionArray::clicked, this, [this](int k) {
        LoadGuard.Run(u"channel"_qs, [this, k] { SelectChannel(*this, k); });
    });
    connect(Check1, &QCheckBox::clicked, this,
            [this] { LoadGuard.Run(u"limits"_qs, [this] { OnCheck1Click(*this); }); });
}

void Form1::ApplyStartState()
{
    // Fills the module's channel table, which ShowChannelTable then copies into the grid.
    InitChannels(module);
    ShowChannelTable();

    // Channel 0 is the one selected at start, so its box alone is white; the rest take the window
    // background.
    SetBoxColour(Text1[0], ColorWhite);
    for (int k = 1; k < ChannelCount; ++k) {
        SetBoxColour(Text1[k], WindowBackgroundColour());
    }
    Option1->SelectQuietly(0);
    HScroll1->setEnabled(false);
}

void Form1::ShowChannelTable()
{
    for (int k = 0; k < ChannelCount; ++k) {
        Label1[k]->setText(module.Channels[k].Name);
        Label2[k]->setText(module.Channels[k].Unit);
        // Trimmed, so an assistive reader hears the name without any padding spaces the label
        // keeps.
        Option1->button(k)->setAccessibleName(module.Channels[k].Name.trimmed());
    }
    for (int k = 0; k < 4; ++k) {
        Text1[k]->clear();
    }
}

QString Form1::InputBoxText() const
{
    // toRawText keeps every character as typed, where toPlainText would turn non-breaking spaces
    // into plain ones, and marks each line break with a paragraph separator, from which
    // BoxTextFromDocument builds the CR LF text.
    return BoxTextFromDocument(Text3->document()->toRawText());
}

// waitCursorShown keeps the override stack balanced: true, true, false sets the cursor once and
// restores it once.
void Form1::SetWaitCursor(bool waiting)
{
    // An override cursor, since the input box's own text cursor would hide the window's.
    if (waiting && !waitCursorShown) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
    } else if (!waiting && waitCursorShown) {
        QApplication::restoreOverrideCursor();
    }
    waitCursorShown = waiting;
}

ListenWindow* Form1::ShowListenWindow()
{
    // The QPointer reads null once the Listen window is deleted, so a later call makes a new one.
    if (!listenWindow) {
        listenWindow = new ListenWindow(*this, MakeSoundSource());
        // The window starts at its preferred size.
        listenWindow->resize(listenWindow->sizeHint());
    }
    listenWindow->show();
    listenWindow->raise();
    listenWindow->activateWindow();
    return listenWindow;
}

ListenWindow* Form1::OpenListenWindow() const
{
    return listenWindow;
}

void Form1::ShowInfoWindow()
{
    if (!infoWindow) {
        // Made without a parent: it is a window of its own and deletes itself when closed, which
        // nulls infoWindow.
        infoWindow = new Form2;
    }
    infoWindow->show();
    infoWindow->raise();
    infoWindow->activateWindow();
}
