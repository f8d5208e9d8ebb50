// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QGraphicsItem>
#include <QList>
#include <QPen>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>

#include <vector>

class QChart;
class QValueAxis;

// A chart's line with gaps in it, drawn over the plot area: the points of each run are
// joined, and nothing joins one run to the next. Every point has a marker when asked, and
// a run of one point always has one, since it has no line to show it. One item for all
// runs, however many: a series for each run would make a gappy pass slow to chart.
class GappedLine : public QGraphicsItem {
public:
    // Places points by the chart's plot area and the ranges of the two axes.
    GappedLine(QChart* chart, const QValueAxis* horizontal, const QValueAxis* vertical);

    void SetPen(const QPen& linePen);
    // Runs of points in axis units.
    void SetRuns(std::vector<QList<QPointF>> pointRuns, bool markEveryPoint);
    const std::vector<QList<QPointF>>& Runs() const { return runs; }

    // Places the points again, after the plot area or an axis's range changed.
    void Relayout();

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    QChart* chart;
    const QValueAxis* horizontalAxis;
    const QValueAxis* verticalAxis;
    QPen pen;
    std::vector<QList<QPointF>> runs;
    bool markers = false;
    QRectF plotArea;
    std::vector<QPolygonF> placedRuns; // in the chart's coordinates
};
