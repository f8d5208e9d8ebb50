// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QChartView>
#include <QString>

#include <optional>
#include <span>

class GappedLine;
class QLineSeries;
class QValueAxis;

// The chart of one channel over the frames of a load: one point per frame, in frame
// order, on an axis labelled with the frame numbers 1, 2, … A frame whose value is unknown
// leaves a gap: no point, and no line across it.
class ChannelChart : public QChartView {
    Q_OBJECT

public:
    explicit ChannelChart(QWidget* parent = nullptr);

    // Replaces the data with values, the first being frame 1; none where a frame's value
    // is unknown.
    void Plot(std::span<const std::optional<double>> values);

    // The data rows as the chart draws them: whether row i (from 1) has a point, its value
    // and its label.
    int RowCount() const;
    bool RowHasPoint(int row) const;
    double RowValue(int row) const;
    QString RowLabel(int row) const;

private:
    // Spaces the frame numbers so that each is written whole at the axis's present width.
    void SpaceFrameLabels();
    // The point of frame row, or nullptr in a gap.
    const QPointF* PointOf(int row) const;

    int frameCount = 0;
    // Holds no points: it ties the axes to the chart and takes the theme's line colour.
    QLineSeries* scale;
    QValueAxis* frameAxis;
    QValueAxis* valueAxis;
    GappedLine* line;
};
