// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/ChannelChart.h"

#include "windows/FrameAxisStep.h"

#include <QChart>
#include <QFontMetrics>
#include <QLineSeries>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace {

// Markers help to read a few frames and only clutter a long pass.
constexpr int MostFramesWithMarkers = 60;

} // namespace

// The view owns the chart it is built with; a chart set later would leave its default one
// to leak.
ChannelChart::ChannelChart(QWidget* parent)
    : QChartView(new QChart, parent), series(new QLineSeries), frameAxis(new QValueAxis),
      valueAxis(new QValueAxis)
{
    QChart* chart = this->chart();
    chart->legend()->hide();
    chart->setMargins(QMargins(4, 4, 4, 4));
    chart->setBackgroundRoundness(0);
    chart->addSeries(series);

    // A value axis instead of one category per frame: a long pass has thousands of frames,
    // and a label object for each would make every load slow.
    frameAxis->setLabelFormat(QStringLiteral("%d"));
    frameAxis->setTickType(QValueAxis::TicksDynamic);
    // Round frame numbers (10, 20, …) once there are too many frames to label each.
    frameAxis->setTickAnchor(0);
    frameAxis->setMinorTickCount(0);
    chart->addAxis(frameAxis, Qt::AlignBottom);
    chart->addAxis(valueAxis, Qt::AlignLeft);
    series->attachAxis(frameAxis);
    series->attachAxis(valueAxis);
    // No data before the first load that finds frames: no scale to read either.
    frameAxis->hide();
    valueAxis->hide();

    setRenderHint(QPainter::Antialiasing);
    // The room for each frame number is known only once the chart is laid out.
    connect(chart, &QChart::plotAreaChanged, this, &ChannelChart::SpaceFrameLabels);
}

void ChannelChart::SpaceFrameLabels()
{
    const auto frames = static_cast<int>(series->count());
    if (frames == 0) {
        return;
    }
    // The last frame number is the widest label.
    const int widestLabelPx =
        QFontMetrics(frameAxis->labelsFont()).horizontalAdvance(QString::number(frames));
    frameAxis->setTickInterval(FrameAxisStep(frames, chart()->plotArea().width(), widestLabelPx));
}

void ChannelChart::Plot(std::span<const double> values)
{
    QList<QPointF> points;
    points.reserve(static_cast<qsizetype>(values.size()));
    double low = 0;
    double high = 0;
    for (size_t i = 0; i < values.size(); ++i) {
        const double value = values[i];
        low = i == 0 ? value : std::min(low, value);
        high = i == 0 ? value : std::max(high, value);
        points.append(QPointF(static_cast<double>(i + 1), value));
    }
    series->replace(points);
    series->setPointsVisible(points.size() <= MostFramesWithMarkers);

    const auto frames = static_cast<int>(points.size());
    SpaceFrameLabels();
    // Half a frame's room at each end keeps the first and last markers whole.
    frameAxis->setRange(0.5, frames + 0.5);

    const double padding = high > low ? (high - low) * 0.05 : 1.0;
    valueAxis->setRange(low - padding, high + padding);
    valueAxis->applyNiceNumbers();
    frameAxis->show();
    valueAxis->show();
}

int ChannelChart::RowCount() const
{
    return static_cast<int>(series->count());
}

double ChannelChart::RowValue(int row) const
{
    return series->at(row - 1).y();
}

QString ChannelChart::RowLabel(int row) const
{
    return QString::number(std::lround(series->at(row - 1).x()));
}
