// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QChartView>
#include <QList>
#include <QPointF>
#include <QString>

#include <span>

class QLineSeries;
class QValueAxis;

// The chart of one channel over the frames of a load: one point per frame, in frame
// order, on an axis labelled with the frame numbers 1, 2, …
class ChannelChart : public QChartView {
    Q_OBJECT

public:
    explicit ChannelChart(QWidget* parent = nullptr);

    // Replaces the data with values, the first being frame 1.
    void Plot(std::span<const double> values);

    // The data rows as the chart holds them: the value of row i (from 1) and its label.
    int RowCount() const;
    double RowValue(int row) const;
    QString RowLabel(int row) const;

private:
    // Spaces the frame numbers so that each is written whole at the axis's present width.
    void SpaceFrameLabels();

    QLineSeries* series;
    QValueAxis* frameAxis;
    QValueAxis* valueAxis;
};
