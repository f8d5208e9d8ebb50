// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/ListenWindow.h"

#include "handlers/ListenHandlers.h"
#include "listening/ListenSession.h"
#include "soundcard/SoundSource.h"
#include "windows/WaterfallView.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

ListenWindow::ListenWindow(Form1& mainForm, std::unique_ptr<SoundSource> source)
    : QWidget(nullptr, Qt::Window), form(mainForm), Source(std::move(source))
{
    setObjectName(QStringLiteral("ListenWindow"));
    // With this attribute a close deletes the window, so the destructor runs after closeEvent;
    // both of them call StopListening.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(tr("Listen"));
    setWindowIcon(QIcon(QStringLiteral(":/kelvory-icon.png")));
    // The session is a child of the window, so Qt deletes it with the window.
    Session = new ListenSession(this);
    // The controls must exist before ConnectInputs connects to them.
    BuildControls();
    ConnectInputs();
}

ListenWindow::~ListenWindow()
{
    // No word from the sound thread may reach this window while it goes.
    Source->WatchInputs({});
    // This also covers a window that is deleted without going through closeEvent.
    StopListening(*this);
}

void ListenWindow::BuildControls()
{
    InputList = new QComboBox(this);
    InputList->setObjectName(QStringLiteral("InputList"));
    // The box is sized for MinimumContentsLength characters, not for its longest entry, so a long
    // device name cannot widen the whole window.
    InputList->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    InputList->setMinimumContentsLength(40);

    LevelMeter = new QProgressBar(this);
    LevelMeter->setObjectName(QStringLiteral("LevelMeter"));
    // dBFS: the beacon is best decoded well below full scale and well above the floor.
    LevelMeter->setRange(-60, 0);
    // The meter starts at the bottom of its range until the first spectrum arrives.
    LevelMeter->setValue(-60);
    // Qt puts the bar's value in place of %v, so the bar reads, for example, "-12 dBFS".
    LevelMeter->setFormat(tr("%v dBFS"));
    LevelMeter->setToolTip(tr("Peak level of the input"));

    StartStop = new QPushButton(tr("Stop"), this);
    StartStop->setObjectName(QStringLiteral("StartStop"));

    Waterfall = new WaterfallView(this);

    // Each value label is made as wide as its widest expected text, so the row does not shift as
    // the figures change length.
    auto makeValue = [this](const char* name) {
        auto* label = new QLabel(QStringLiteral("–"), this);
        label->setObjectName(QLatin1StringView(name));
        label->setTextFormat(Qt::PlainText);
        label->setMinimumWidth(
            label->fontMetrics().horizontalAdvance(QStringLiteral("0000 Hz (chosen)")));
        return label;
    };
    ToneLabel = makeValue("ToneLabel");
    SpeedLabel = makeValue("SpeedLabel");
    SnrLabel = makeValue("SnrLabel");
    FramesLabel = makeValue("FramesLabel");
    // This is a count, so it starts at 0 rather than at the dash.
    FramesLabel->setText(QStringLiteral("0"));

    Notice = new QLabel(this);
    Notice->setObjectName(QStringLiteral("Notice"));
    Notice->setTextFormat(Qt::PlainText);
    Notice->setWordWrap(true);
    // The notice stays hidden until there is something to tell.
    Notice->hide();
    QFont bold = Notice->font();
    bold.setBold(true);
    Notice->setFont(bold);

    LogLines = new QPlainTextEdit(this);
    LogLines->setObjectName(QStringLiteral("LogLines"));
    LogLines->setReadOnly(true);
    // Past LogLinesKept lines, the oldest lines are dropped from the top.
    LogLines->setMaximumBlockCount(LogLinesKept);
    // Lines do not wrap, so one log line stays one screen line; sizeHint aims to fit the longest
    // line.
    LogLines->setLineWrapMode(QPlainTextEdit::NoWrap);
    LogLines->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    LogLines->setMinimumHeight(LogLines->fontMetrics().lineSpacing() * 6);

    LogPath = new QLineEdit(this);
    LogPath->setObjectName(QStringLiteral("LogPath"));
    LogPath->setReadOnly(true);
    // The path can be selected and copied, but without a frame it reads like a label.
    LogPath->setFrame(false);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(tr("Input:"), this));
    top->addWidget(InputList, 1);
    top->addWidget(new QLabel(tr("Level:"), this));
    top->addWidget(LevelMeter);
    top->addWidget(StartStop);

    auto* figures = new QHBoxLayout;
    for (const auto& [caption, value] :
         {std::pair{tr("Tone:"), ToneLabel}, std::pair{tr("Speed:"), SpeedLabel},
          std::pair{tr("SNR:"), SnrLabel}, std::pair{tr("Frames heard:"), FramesLabel}}) {
        auto* label = new QLabel(caption, this);
        // Each caption becomes the buddy of its value label.
        label->setBuddy(value);
        figures->addWidget(label);
        figures->addWidget(value);
        figures->addSpacing(12);
    }
    figures->addStretch(1);

    auto* pathRow = new QHBoxLayout;
    pathRow->addWidget(new QLabel(tr("Log:"), this));
    pathRow->addWidget(LogPath, 1);

    auto* column = new QVBoxLayout(this);
    column->addLayout(top);
    column->addWidget(Notice);
    // The stretch factors give the waterfall three times the spare height that the log gets.
    column->addWidget(Waterfall, 3);
    column->addLayout(figures);
    column->addWidget(LogLines, 1);
    column->addLayout(pathRow);
}

void ListenWindow::ConnectInputs()
{
    connect(StartStop, &QPushButton::clicked, this, [this] { OnStartStopClick(*this); });
    // activated fires only on a user's choice, not when the program sets the index.
    connect(InputList, &QComboBox::activated, this,
            [this](int index) { OnInputChosen(*this, index); });
    connect(Waterfall, &WaterfallView::pinChanged, this,
            [this](std::optional<double> toneHz) { OnToneChosen(*this, toneHz); });

    // A sound card plugged in or pulled out shows in the list at once, not at the next Start.
    Source->WatchInputs([this] {
        // The callback comes from outside the GUI thread. The queued call runs OnInputsChanged in
        // the window's thread, and with this as the context it is dropped if the window is gone.
        QMetaObject::invokeMethod(
            this, [this] { OnInputsChanged(*this); }, Qt::QueuedConnection);
    });

    // The session's signals are all passed on to the handlers, with the window as their first
    // argument.
    connect(Session, &ListenSession::spectrum, this,
            [this](const QList<float>& levelsDb, float peakDbfs, double atSeconds) {
                OnSpectrum(*this, levelsDb, peakDbfs, atSeconds);
            });
    connect(Session, &ListenSession::status, this,
            [this](double toneHz, double wpm, double snrDb, bool tracking) {
                OnDecoderStatus(*this, toneHz, wpm, snrDb, tracking);
            });
    connect(Session, &ListenSession::frameHeard, this,
            [this](double startSeconds, double endSeconds, double toneHz, bool complete) {
                OnFrameHeard(*this, startSeconds, endSeconds, toneHz, complete);
            });
    connect(Session, &ListenSession::logWritten, this,
            [this](const QByteArray& lines) { OnLogWritten(*this, lines); });
    connect(Session, &ListenSession::failed, this,
            [this](const QString& error) { OnListeningFailed(*this, error); });
}

QSize ListenWindow::sizeHint() const
{
    QSize hint = QWidget::sizeHint();
    const QMargins margins = layout()->contentsMargins();
    // The width covers LogLineCharacters digits in the fixed font, plus the frame and the document
    // margin on both sides, the vertical scroll bar, and the layout margins. With a 7 px digit,
    // the text alone takes 112 × 7 = 784 px.
    const int logWidth =
        LogLines->fontMetrics().horizontalAdvance(QString(LogLineCharacters, u'0')) +
        2 * LogLines->frameWidth() +
        2 * static_cast<int>(std::ceil(LogLines->document()->documentMargin())) +
        style()->pixelMetric(QStyle::PM_ScrollBarExtent) + margins.left() + margins.right();
    hint.setWidth(std::max(hint.width(), logWidth));
    // Never wider than the screen: the log's lines then scroll sideways.
    if (const QScreen* shownOn = screen()) {
        // For example, a 1920 px wide available area caps the hint at 1920 × 9 / 10 = 1728 px.
        hint.setWidth(std::min(hint.width(), shownOn->availableGeometry().width() * 9 / 10));
    }
    return hint;
}

void ListenWindow::closeEvent(QCloseEvent* event)
{
    // Listening stops before the close is accepted; WA_DeleteOnClose then deletes the window.
    StopListening(*this);
    event->accept();
}
