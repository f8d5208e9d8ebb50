// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/WaterfallView.h"

#include "listening/WaterfallColumns.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Each picture row is one spectrum bin, and row 0 is the bin at 0 Hz.
constexpr int Rows = SpectrumColumn::Rows;
constexpr int AxisWidthPx = 44;
constexpr int AxisHeightPx = 18;
// Above its column's median (the noise), a level this many dB up is drawn at full
// brightness: the beacon at +10 dB in 2500 Hz stands some 25 dB over the noise in one bin.
constexpr float BrightAboveNoiseDb = 30;

QRgb HeatColour(float fraction)
{
    // Black through blue and yellow to white: the usual waterfall colours, in which a weak
    // trace still stands apart from the noise.
    static const std::array<QColor, 5> stops{QColor(0, 0, 0), QColor(0, 0, 160),
                                             QColor(0, 150, 220), QColor(250, 220, 0),
                                             QColor(255, 255, 255)};
    // HeatColour blends linearly between neighbouring stops. A fraction of 0.6 gives place 2.4, so
    // low is 2 and t is 0.4; blending (0,150,220) with (250,220,0) gives (100,178,132).
    const float place = std::clamp(fraction, 0.0F, 1.0F) * float(stops.size() - 1);
    // The min keeps a fraction of 1 on the last pair, with t = 1 giving pure white instead of
    // indexing past the end.
    const auto low = std::min(static_cast<size_t>(place), stops.size() - 2);
    const float t = place - float(low);
    const QColor& a = stops[low];
    const QColor& b = stops[low + 1];
    return qRgb(int(float(a.red()) + t * float(b.red() - a.red())),
                int(float(a.green()) + t * float(b.green() - a.green())),
                int(float(a.blue()) + t * float(b.blue() - a.blue())));
}

const QColor AutoToneColour(0, 230, 120);
const QColor PinnedToneColour(255, 70, 70);
const QColor CompleteFrameColour(120, 255, 120);
const QColor PartFrameColour(255, 170, 60);

} // namespace

WaterfallView::WaterfallView(QWidget* parent)
    : QWidget(parent), picture(Columns, Rows, QImage::Format_RGB32),
      spanSeconds(Columns * WaterfallColumns::ColumnSeconds)
{
    setObjectName(QStringLiteral("Waterfall"));
    setCursor(Qt::CrossCursor);
    setToolTip(tr("Click a trace to follow its tone; click again to search automatically."));
    Clear();
}

QSize WaterfallView::sizeHint() const
{
    // At its natural width, each picture column gets one screen pixel, beside the axis strip.
    return {Columns + AxisWidthPx, 330 + AxisHeightPx};
}

QSize WaterfallView::minimumSizeHint() const
{
    return {400, 200};
}

// Clear resets the time span, the frame marks, their numbering and the automatic tone. pinnedHz is
// kept.
void WaterfallView::Clear()
{
    picture.fill(Qt::black);
    endSeconds = 0;
    spanSeconds = Columns * WaterfallColumns::ColumnSeconds;
    frames.clear();
    framesSeen = 0;
    toneHz.reset();
    update();
}

void WaterfallView::PaintColumn(int x, const QList<float>& levelsDb)
{
    // A short spectrum is skipped, so that column keeps whatever pixels it held before.
    if (levelsDb.size() < Rows) {
        return;
    }
    std::array<float, Rows> sorted{};
    std::copy_n(levelsDb.begin(), Rows, sorted.begin());
    // nth_element orders the copy only enough to put the middle value in place; that value is
    // taken as the column's noise level.
    std::nth_element(sorted.begin(), sorted.begin() + Rows / 2, sorted.end());
    const float noiseDb = sorted[Rows / 2];
    for (int row = 0; row < Rows; ++row) {
        // A level 15 dB over the median gives 15 / 30 = 0.5, which is place 2: the third stop,
        // (0,150,220). Levels below the median clamp to black.
        const float above = levelsDb[row] - noiseDb;
        // Row 0 (0 Hz) at the bottom.
        picture.setPixel(x, Rows - 1 - row, HeatColour(above / BrightAboveNoiseDb));
    }
}

void WaterfallView::AddColumn(const QList<float>& levelsDb, double atSeconds)
{
    const int bytesPerPixel = 4;
    for (int y = 0; y < Rows; ++y) {
        uchar* line = picture.scanLine(y);
        // Each row moves one pixel to the left. The source and destination overlap, hence memmove.
        // Four bytes per pixel matches Format_RGB32.
        std::memmove(line, line + bytesPerPixel, size_t(Columns - 1) * bytesPerPixel);
    }
    PaintColumn(Columns - 1, levelsDb);
    endSeconds = atSeconds;
    // The span returns to the live length, which also ends a whole-recording view left by
    // ShowWhole.
    spanSeconds = Columns * WaterfallColumns::ColumnSeconds;
    // Marks that left the picture are let go, so hours of listening keep memory flat.
    std::erase_if(frames, [this](const FrameMark& mark) {
        // A mark is kept while any part of it lies after the left edge's time.
        return mark.endSeconds < endSeconds - spanSeconds;
    });
    update();
}

// ShowWhole spreads count spectra over Columns picture columns. Each picture column takes the
// maximum of its slice [first, last), so a short trace survives the squeeze. When count is below
// Columns, last is first + 1, and neighbouring columns repeat the same spectrum.
void WaterfallView::ShowWhole(const std::vector<QList<float>>& columnsDb, double totalSeconds)
{
    Clear();
    if (columnsDb.empty()) {
        return;
    }
    const size_t count = columnsDb.size();
    for (int x = 0; x < Columns; ++x) {
        const size_t first = size_t(x) * count / Columns;
        const size_t last = std::max(first + 1, size_t(x + 1) * count / Columns);
        if (first >= count) {
            break;
        }
        QList<float> pooled = columnsDb[first];
        for (size_t c = first + 1; c < std::min(last, count); ++c) {
            // A spectrum shorter than Rows adds only the rows it has.
            for (int row = 0; row < Rows && row < columnsDb[c].size(); ++row) {
                pooled[row] = std::max(pooled[row], columnsDb[c][row]);
            }
        }
        PaintColumn(x, pooled);
    }
    // The time scale becomes the whole recording, at least one column long. endSeconds equal to
    // spanSeconds puts time 0 at the left edge.
    spanSeconds = std::max(totalSeconds, WaterfallColumns::ColumnSeconds);
    endSeconds = spanSeconds;
    update();
}

void WaterfallView::SetTone(std::optional<double> hz)
{
    // A repaint is asked for only when the tone actually changes.
    if (hz != toneHz) {
        toneHz = hz;
        update();
    }
}

void WaterfallView::SetPinned(std::optional<double> hz)
{
    pinnedHz = hz;
    update();
}

void WaterfallView::AddFrame(double startSeconds, double frameEndSeconds, double hz, bool complete)
{
    // Numbers restart at 1 after each Clear.
    frames.push_back({startSeconds, frameEndSeconds, hz, complete, ++framesSeen});
    update();
}

QRect WaterfallView::PictureRect() const
{
    // The area is at least 1×1, so the divisions in ToneAt and PointOf never divide by zero.
    return {AxisWidthPx, 0, std::max(1, width() - AxisWidthPx),
            std::max(1, height() - AxisHeightPx)};
}

double WaterfallView::ToneAt(const QPoint& point) const
{
    const QRect area = PictureRect();
    // The bottom row maps to 0 Hz and the top row to TopHz. A click midway between them gives
    // TopHz / 2; points outside are clamped.
    const double fraction =
        double(area.bottom() - point.y()) / double(std::max(1, area.height() - 1));
    return std::clamp(fraction, 0.0, 1.0) * TopHz;
}

QPoint WaterfallView::PointOf(double seconds, double hz) const
{
    const QRect area = PictureRect();
    // The left edge stands for endSeconds − spanSeconds, so a time equal to endSeconds lands on
    // the right edge.
    const double x =
        area.left() + (seconds - (endSeconds - spanSeconds)) / spanSeconds * area.width();
    const double y = area.bottom() - hz / TopHz * (area.height() - 1);
    return {int(std::lround(x)), int(std::lround(y))};
}

void WaterfallView::mousePressEvent(QMouseEvent* event)
{
    // Other buttons, and clicks outside the picture, go on to QWidget.
    if (event->button() != Qt::LeftButton || !PictureRect().contains(event->position().toPoint())) {
        QWidget::mousePressEvent(event);
        return;
    }
    // A click while a tone is pinned lets go of the pin; otherwise it pins the tone under the
    // pointer.
    if (pinnedHz) {
        pinnedHz.reset();
    } else {
        // Whole hertz: finer than any trace on the screen.
        pinnedHz = std::round(ToneAt(event->position().toPoint()));
    }
    update();
    // The signal carries the new pin, or an empty optional once the tone is searched for
    // automatically again.
    emit pinChanged(pinnedHz);
}

void WaterfallView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect area = PictureRect();
    painter.fillRect(rect(), palette().window());
    painter.drawImage(area, picture);

    // The frequency axis, every 500 Hz.
    painter.setPen(palette().color(QPalette::WindowText));
    const QFontMetrics metrics(font());
    // The time passed to PointOf is ignored here; only its y is used.
    for (int hz = 0; hz <= int(TopHz); hz += 500) {
        const int y = PointOf(0, hz).y();
        painter.drawLine(area.left() - 4, y, area.left() - 1, y);
        const QString label = QString::number(hz);
        // The clamp keeps the 0 Hz and top labels inside the widget instead of cut at its edges.
        const int textY = std::clamp(y + metrics.ascent() / 2, metrics.ascent(), area.bottom());
        painter.drawText(area.left() - 6 - metrics.horizontalAdvance(label), textY, label);
    }
    // The time axis: how long ago, in seconds.
    const QString timeText = spanSeconds > Columns * WaterfallColumns::ColumnSeconds + 1
                                 ? tr("whole recording, %1 min").arg(spanSeconds / 60, 0, 'f', 1)
                                 : tr("last minute");
    painter.drawText(QRect(area.left(), area.bottom() + 2, area.width(), AxisHeightPx - 2),
                     Qt::AlignCenter, timeText);
    painter.drawText(QRect(0, area.bottom() + 2, AxisWidthPx - 4, AxisHeightPx - 2),
                     Qt::AlignRight | Qt::AlignVCenter, tr("Hz"));

    // The clip keeps frame marks that run past the picture from spilling onto the axes.
    painter.setClipRect(area);
    for (const FrameMark& mark : frames) {
        const QPoint start = PointOf(mark.startSeconds, mark.toneHz);
        const QPoint end = PointOf(mark.endSeconds, mark.toneHz);
        const QColor colour = mark.complete ? CompleteFrameColour : PartFrameColour;
        painter.setPen(QPen(colour, 2));
        // Above the trace and its halo, clear of the tone's own label below the line.
        const int y = start.y() - 22;
        painter.drawLine(start.x(), y, end.x(), y);
        painter.drawLine(start.x(), y, start.x(), y + 8);
        painter.drawLine(end.x(), y, end.x(), y + 8);
        const QString label = mark.complete ? tr("frame %1").arg(mark.number)
                                            : tr("frame %1 (part)").arg(mark.number);
        // The label ends under the mark's right end, but it is shifted to stay inside the picture.
        const int labelX = std::clamp(end.x() - metrics.horizontalAdvance(label), area.left() + 2,
                                      area.right() - metrics.horizontalAdvance(label));
        painter.drawText(labelX, y - 3, label);
    }
    // A pinned tone takes the place of the automatic one and is drawn in its own colour.
    const std::optional<double> followed = pinnedHz ? pinnedHz : toneHz;
    if (followed) {
        const int y = PointOf(0, *followed).y();
        const QColor colour = pinnedHz ? PinnedToneColour : AutoToneColour;
        painter.setPen(QPen(colour, 1, Qt::DashLine));
        painter.drawLine(area.left(), y, area.right(), y);
        painter.setPen(colour);
        const QString label = pinnedHz ? tr("%1 Hz chosen").arg(*followed, 0, 'f', 0)
                                       : tr("%1 Hz").arg(*followed, 0, 'f', 0);
        painter.drawText(area.left() + 4, y + metrics.ascent() + 3, label);
    }
}
