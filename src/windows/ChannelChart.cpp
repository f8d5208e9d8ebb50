// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/ChannelChart.h"

#include "windows/FrameAxisStep.h"
#include "windows/GappedLine.h"

#include <QChart>
#include <QFontMetrics>
#include <QLineSeries>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Markers help to read a few frames and only clutter a long pass.
constexpr int MostFramesWithMarkers = 60;

} // namespace

// The view owns the chart it is built with; a chart set later would leave its default one
// to leak.
ChannelChart::ChannelChart(QWidget* parent)
    : QChartView(new QChart, parent), scale(new QLineSeries), frameAxis(new QValueAxis),
      valueAxis(new QValueAxis)
{
    QChart* chart = this->chart();
    chart->legend()->hide();
    chart->setMargins(QMargins(4, 4, 4, 4));
    chart->setBackgroundRoundness(0);
    chart->addSeries(scale);

    // A value axis instead of one category per frame: a long pass has thousands of frames,
    // and a label object for each would make every load slow.
    frameAxis->setLabelFormat(QStringLiteral("%d"));
    frameAxis->setTickType(QValueAxis::TicksDynamic);
    // Round frame numbers (10, 20, …) once there are too many frames to label each.
    frameAxis->setTickAnchor(0);
    frameAxis->setMinorTickCount(0);
    chart->addAxis(frameAxis, Qt::AlignBottom);
    chart->addAxis(valueAxis, Qt::AlignLeft);
    scale->attachAxis(frameAxis);
    scale->attachAxis(valueAxis);
    // No data before the first load that finds frames: no scale to read either.
    frameAxis->hide();
    valueAxis->hide();

    line = new GappedLine(chart, frameAxis, valueAxis);
    line->SetPen(scale->pen());

    setRenderHint(QPainter::Antialiasing);
    // The room for each frame number is known only once the chart is laid out.
    connect(chart, &QChart::plotAreaChanged, this, [this] {
        SpaceFrameLabels();
        line->Relayout();
    });
}

void ChannelChart::SpaceFrameLabels()
{
    if (frameCount == 0) {
        return;
    }
    // The last frame number is the widest label.
    const int widestLabelPx =
        QFontMetrics(frameAxis->labelsFont()).horizontalAdvance(QString::number(frameCount));
    frameAxis->setTickInterval(
        FrameAxisStep(frameCount, chart()->plotArea().width(), widestLabelPx));
}

void ChannelChart::Plot(std::span<const std::optional<double>> values)
{
    std::vector<QList<QPointF>> runs;
    double low = 0;
    double high = 0;
    bool anyKnown = false;
    bool inGap = true;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (!values[i]) {
            inGap = true;
            continue;
        }
        if (inGap) {
            runs.emplace_back();
            inGap = false;
        }
        const double value = *values[i];
        low = anyKnown ? std::min(low, value) : value;
        high = anyKnown ? std::max(high, value) : value;
        anyKnown = true;
        runs.back().append(QPointF(static_cast<double>(i + 1), value));
    }
    frameCount = static_cast<int>(values.size());

    SpaceFrameLabels();
    // Half a frame's room at each end keeps the first and last markers whole.
    frameAxis->setRange(0.5, frameCount + 0.5);

    const double padding = high > low ? (high - low) * 0.05 : 1.0;
    valueAxis->setRange(low - padding, high + padding);
    valueAxis->applyNiceNumbers();
    frameAxis->show();
    valueAxis->show();
    line->SetRuns(std::move(runs), frameCount <= MostFramesWithMarkers);
}

const QPointF* ChannelChart::PointOf(int row) const
{
    for (const QList<QPointF>& run : line->Runs()) {
        const int first = static_cast<int>(std::lround(run.front().x()));
        if (first <= row && row < first + run.size()) {
            return &run[row - first];
        }
    }
    return nullptr;
}

int ChannelChart::RowCount() const
{
    return frameCount;
}

bool ChannelChart::RowHasPoint(int row) const
{
    return PointOf(row) != nullptr;
}

double ChannelChart::RowValue(int row) const
{
    return PointOf(row)->y();
}

QString ChannelChart::RowLabel(int row) const
{
    const QPointF* point = PointOf(row);
    return point ? QString::number(std::lround(point->x())) : QString();
}
