// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/GappedLine.h"

#include <QChart>
#include <QPainter>
#include <QValueAxis>

#include <utility>

namespace {

// Above the plot area, its grid and the axes, as Qt Charts draws its own series.
constexpr qreal SeriesZValue = 4;

} // namespace

// A child item of the chart, so the placed points are in the chart's coordinates.
GappedLine::GappedLine(QChart* parentChart, const QValueAxis* horizontal,
                       const QValueAxis* vertical)
    : QGraphicsItem(parentChart), chart(parentChart), horizontalAxis(horizontal),
      verticalAxis(vertical)
{
    setZValue(SeriesZValue);
}

void GappedLine::SetPen(const QPen& linePen)
{
    pen = linePen;
    // Only a repaint: the points keep their places.
    update();
}

void GappedLine::SetRuns(std::vector<QList<QPointF>> pointRuns, bool markEveryPoint)
{
    runs = std::move(pointRuns);
    markers = markEveryPoint;
    // The new runs are placed at once, by the present plot area and axis ranges.
    Relayout();
}

void GappedLine::Relayout()
{
    // Called before plotArea changes, since boundingRect returns it.
    prepareGeometryChange();
    plotArea = chart->plotArea();
    const double xSpan = horizontalAxis->max() - horizontalAxis->min();
    const double ySpan = verticalAxis->max() - verticalAxis->min();
    // An axis of zero span gives a scale of 0, putting every point on the plot area's left or
    // bottom edge rather than dividing by zero. For example, an x axis from 0 to 100 over 500
    // pixels gives 5 pixels a unit, so x = 20 lands 100 pixels in.
    const double xScale = xSpan > 0 ? plotArea.width() / xSpan : 0;
    const double yScale = ySpan > 0 ? plotArea.height() / ySpan : 0;
    placedRuns.clear();
    placedRuns.reserve(runs.size());
    for (const QList<QPointF>& run : runs) {
        QPolygonF placed;
        placed.reserve(run.size());
        for (const QPointF& point : run) {
            // y is measured up from the bottom, since screen y grows downwards.
            placed.append({plotArea.left() + (point.x() - horizontalAxis->min()) * xScale,
                           plotArea.bottom() - (point.y() - verticalAxis->min()) * yScale});
        }
        placedRuns.push_back(std::move(placed));
    }
    update();
}

QRectF GappedLine::boundingRect() const
{
    return plotArea;
}

void GappedLine::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    painter->save();
    // Points outside the axis ranges are cut off at the plot area.
    painter->setClipRect(plotArea);
    painter->setPen(pen);
    for (const QPolygonF& run : placedRuns) {
        painter->drawPolyline(run);
    }
    // Markers as Qt Charts draws them on a line series.
    const qreal radius = pen.widthF() * 1.5;
    painter->setPen(Qt::NoPen);
    painter->setBrush(pen.color());
    for (const QPolygonF& run : placedRuns) {
        if (markers || run.size() == 1) {
            for (const QPointF& point : run) {
                painter->drawEllipse(point, radius, radius);
            }
        }
    }
    painter->restore();
}
