// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowTestKit.h"
#include "windows/ChannelChart.h"
#include "windows/FrameAxisStep.h"
#include "windows/OptionArray.h"

#include <QChart>
#include <QFontMetrics>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QGroupBox>
#include <QImage>
#include <QLineSeries>
#include <QRadioButton>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

using namespace WindowTestKit;

namespace {

// A drawn label's text with its scene rectangle; the rectangle's left edge orders the labels, its
// width shows whether the text was cut, and its right edge is compared with the next label's left.
struct AxisLabel {
    QString text;
    QRectF place;
};

// The labels the chart draws under its plot area, left to right.
QList<AxisLabel> FrameAxisLabels(ChannelChart& chart)
{
    // Labels are picked by where they sit, not by which axis owns them: centred below the plot
    // area's bottom (with a pixel of slack) and not left of its left edge, which leaves out the
    // value axis's labels on the left.
    const QRectF plotArea = chart.chart()->plotArea();
    QList<AxisLabel> labels;
    for (QGraphicsItem* item : chart.scene()->items()) {
        auto* text = dynamic_cast<QGraphicsTextItem*>(item);
        if (!text || !text->isVisible() || text->toPlainText().isEmpty()) {
            continue;
        }
        const QRectF place = text->sceneBoundingRect();
        if (place.center().y() > plotArea.bottom() + 1 && place.center().x() >= plotArea.left()) {
            labels << AxisLabel{text->toPlainText(), place};
        }
    }
    // The scene lists its items in stacking order, not by position, so the labels are sorted by
    // their left edges before neighbours are compared.
    std::sort(labels.begin(), labels.end(), [](const AxisLabel& a, const AxisLabel& b) {
        return a.place.left() < b.place.left();
    });
    return labels;
}

// Why the frame numbers under the chart cannot be read, or an empty text when they can:
// every label a whole frame number, as wide as its text in the axis font, clear of its
// neighbours, one step apart, the last within one step of the last frame.
QString FrameLabelFault(ChannelChart& chart, int frames)
{
    const QList<AxisLabel> labels = FrameAxisLabels(chart);
    // A single frame needs one label; any larger load needs at least two, so that a step can be
    // measured from them.
    if (labels.size() < std::min(frames, 2)) {
        return QStringLiteral("%1 labels").arg(labels.size());
    }
    // The text widths are measured in the first horizontal axis's label font, the font the labels
    // are drawn in.
    const QFontMetrics metrics(chart.chart()->axes(Qt::Horizontal).front()->labelsFont());
    QList<int> numbers;
    for (qsizetype i = 0; i < labels.size(); ++i) {
        const AxisLabel& label = labels[i];
        bool whole = false;
        const int number = label.text.toInt(&whole);
        // toInt with its flag rejects any text that is not a plain integer, such as "12.5", and
        // the range check rejects numbers outside frames 1 to frames.
        if (!whole || number < 1 || number > frames) {
            return QStringLiteral("label \"%1\"").arg(label.text);
        }
        if (label.place.width() < metrics.horizontalAdvance(label.text)) {
            return QStringLiteral("label %1 is cut").arg(label.text);
        }
        // A right edge equal to the next left edge counts as touching, so neighbours need at least
        // a pixel of space between them.
        if (i > 0 && labels[i - 1].place.right() >= label.place.left()) {
            return QStringLiteral("labels %1 and %2 touch").arg(labels[i - 1].text, label.text);
        }
        numbers << number;
    }
    // The step is taken from the first two numbers; with one label there is nothing to compare,
    // and a step of 1 makes the last check pass only for a one-frame load.
    const int step = numbers.size() > 1 ? numbers[1] - numbers[0] : 1;
    for (qsizetype i = 1; i < numbers.size(); ++i) {
        if (numbers[i] - numbers[i - 1] != step) {
            return QStringLiteral("uneven steps at %1").arg(numbers[i]);
        }
    }
    // With 100 frames and step 10, labels ending at 90 fail because 90 + 10 = 100 is still a
    // frame; labels ending at 100 pass, since 110 is past the last frame.
    if (numbers.last() + step <= frames) {
        return QStringLiteral("the labels stop at %1").arg(numbers.last());
    }
    return QString();
}

// The chart as drawn, asked where it shows its line's colour (a line or a marker).
class ChartPicture {
public:
    // The viewport is grabbed once here, so each query sees the chart as it was drawn at
    // construction. The colour is read through scale, which is declared before colour and so is
    // set first.
    explicit ChartPicture(ChannelChart& chartView)
        : view(chartView), image(chartView.viewport()->grab().toImage()),
          scale(qobject_cast<QLineSeries*>(chartView.chart()->series().front())),
          colour(scale->pen().color())
    {
    }

    // Near the place of a point in axis units: within 2 px of it, or, for a whole column,
    // anywhere up and down the plot area.
    bool DrawsNear(QPointF point, bool wholeColumn = false) const
    {
        QChart* chart = view.chart();
        // Axis units go to chart coordinates through the series' axes, then to viewport pixels
        // through the scene.
        const QPoint at = onView(chart->mapToPosition(point, scale));
        const QRectF plotArea = chart->plotArea();
        // A whole column spans the plot area from top to bottom in one pixel column; otherwise a 5
        // by 5 square around the point is searched.
        const int top = wholeColumn ? onView(plotArea.topLeft()).y() : at.y() - 2;
        const int bottom = wholeColumn ? onView(plotArea.bottomLeft()).y() : at.y() + 2;
        const int reach = wholeColumn ? 0 : 2;
        // The grabbed image may hold more pixels than the widget's logical size: at ratio 2 the
        // logical point (10, 20) is read from pixel (20, 40).
        const double ratio = image.devicePixelRatio();
        for (int y = top; y <= bottom; ++y) {
            for (int x = at.x() - reach; x <= at.x() + reach; ++x) {
                const QColor pixel = image.pixelColor(QPoint(int(x * ratio), int(y * ratio)));
                // The colour test allows a summed difference of up to 60 over the three channels,
                // so an antialiased pixel off by 20 in each channel still matches.
                if (std::abs(pixel.red() - colour.red()) +
                        std::abs(pixel.green() - colour.green()) +
                        std::abs(pixel.blue() - colour.blue()) <=
                    60) {
                    return true;
                }
            }
        }
        return false;
    }

private:
    QPoint onView(QPointF inChart) const
    {
        // Chart coordinates go through the scene to the view's coordinates.
        return view.mapFromScene(view.chart()->mapToScene(inChart));
    }

    ChannelChart& view;
    QImage image;
    QLineSeries* scale;
    QColor colour;
};

} // namespace

// The scratch member makes the current directory a temporary one for as long as this object lives,
// so the loads' log files and anything a shown window writes stay out of the real working
// directory.
class TestChannelChart : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { PrepareApplication(); }
    void rowsAfterLoadsAndClicks_data();
    void rowsAfterLoadsAndClicks();
    void channelClickBeforeAnyLoad();
    void frameNumbersStayWhole_data();
    void frameNumbersStayWhole();
    void axisStepIsTheFirstOfOneTwoFiveThatFits_data();
    void axisStepIsTheFirstOfOneTwoFiveThatFits();
    void unknownValuesLeaveGaps_data();
    void unknownValuesLeaveGaps();

private:
    ScratchDirectory scratch;
};

void TestChannelChart::rowsAfterLoadsAndClicks_data()
{
    // Each entry in loads is one load's frame count, made with the seed equal to its index;
    // chartedLoad picks the load whose frames the chart must show.
    QTest::addColumn<QList<int>>("loads");
    QTest::addColumn<int>("clicked"); // -1: no click after the loads
    QTest::addColumn<int>("channel");
    QTest::addColumn<int>("chartedLoad");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("caption");

    QTest::addRow("a load charts channel 1")
        << QList<int>{12} << -1 << 1 << 0 << 12 << "+X Solar Panel Cur ";
    QTest::addRow("clicking channel 8 charts battery voltage")
        << QList<int>{12} << 8 << 8 << 0 << 12 << "Battery Voltage    ";
    // The second load uses seed 1, so its frames differ from the first load's and would show if
    // the chart kept the older values.
    QTest::addRow("a load of 12 after one of 30")
        << QList<int>{30, 12} << -1 << 1 << 1 << 12 << "+X Solar Panel Cur ";
    // A load of zero frames leaves the module and chart of the 30-frame load, so the expected
    // values come from load 0.
    QTest::addRow("a load without frames keeps the chart")
        << QList<int>{30, 0} << -1 << 1 << 0 << 30 << "+X Solar Panel Cur ";
    // The click changes the frame's caption to battery voltage, yet the rows still hold channel
    // 1's values from the first load.
    QTest::addRow("clicking a channel without frames keeps the chart")
        << QList<int>{30, 0} << 8 << 1 << 0 << 30 << "Battery Voltage    ";
    QTest::addRow("a load of 1") << QList<int>{1} << -1 << 1 << 0 << 1 << "+X Solar Panel Cur ";
}

void TestChannelChart::rowsAfterLoadsAndClicks()
{
    QFETCH(QList<int>, loads);
    QFETCH(int, clicked);
    QFETCH(int, channel);
    QFETCH(int, chartedLoad);
    QFETCH(int, rows);
    QFETCH(QString, caption);

    Form1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // The module is copied after each load, so the expected values are the ones that load
    // produced, even after a later load replaces them.
    QList<Module1> loaded;
    for (qsizetype i = 0; i < loads.size(); ++i) {
        LoadFrames(form, loads[i], static_cast<int>(i));
        loaded << form.module;
    }
    if (clicked >= 0) {
        QTest::mouseClick(form.Option1->button(clicked), Qt::LeftButton);
    }

    QCOMPARE(form.Frame1->title(), caption);
    QCOMPARE(form.MSChart1->RowCount(), rows);
    // Rows are numbered from 1 and labelled with their number; row n holds frame n's value on the
    // charted channel.
    for (int row = 1; row <= rows; ++row) {
        QCOMPARE(form.MSChart1->RowLabel(row), QString::number(row));
        QCOMPARE(form.MSChart1->RowValue(row), loaded[chartedLoad].Frames(row).Values[channel]);
    }
}

void TestChannelChart::channelClickBeforeAnyLoad()
{
    Form1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTest::mouseClick(form.Option1->button(5), Qt::LeftButton);

    // Before any load the click still sets the caption and marks only box 5 as selected, while the
    // chart stays empty.
    QCOMPARE(form.Frame1->title(), QStringLiteral("RF Power Out 70/2  "));
    for (int k = 0; k < ChannelCount; ++k) {
        QCOMPARE(Colour(form, k), k == 5 ? ColorSelected : ColorWhite);
    }
    QCOMPARE(form.MSChart1->RowCount(), 0);
}

void TestChannelChart::frameNumbersStayWhole_data()
{
    QTest::addColumn<int>("frames");

    // The counts run from a single frame to 100000, so the label step must change across several
    // decades.
    for (const int frames : {1, 12, 100, 250, 1200, 9999, 10000, 100000}) {
        QTest::addRow("%d frames", frames) << frames;
    }
}

void TestChannelChart::frameNumbersStayWhole()
{
    QFETCH(int, frames);

    // The chart as the main window holds it.
    Form1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    std::vector<std::optional<double>> values;
    for (int i = 0; i < frames; ++i) {
        values.push_back(1000.0 * std::sin(i / 40.0));
    }
    form.MSChart1->Plot(values);

    QString fault;
    // The check is retried until it passes or times out, since the chart lays out its labels only
    // after events run; assigning fault inside the condition keeps the last reason for the failure
    // message.
    QTRY_VERIFY2((fault = FrameLabelFault(*form.MSChart1, frames)).isEmpty(), qPrintable(fault));
}

void TestChannelChart::axisStepIsTheFirstOfOneTwoFiveThatFits_data()
{
    QTest::addColumn<int>("frames");
    QTest::addColumn<double>("axisWidthPx");
    QTest::addColumn<int>("labelWidthPx");
    QTest::addColumn<int>("step");

    // A label of 20 px needs a share of 52 px: 100 frames need 5200 px at step 1.
    QTest::addRow("room for every label") << 100 << 5200.0 << 20 << 1;
    // With 5199 px, step 1 is one pixel short, and step 2 needs only 50 shares of 52 px, which is
    // 2600 px.
    QTest::addRow("one pixel short of step 1") << 100 << 5199.0 << 20 << 2;
    QTest::addRow("room for every second label") << 100 << 2600.0 << 20 << 2;
    // With step 5, 20 labels of 52 px fill 1040 px exactly; one pixel fewer moves the step on to
    // 10.
    QTest::addRow("room for every fifth label") << 100 << 1040.0 << 20 << 5;
    QTest::addRow("one pixel short of step 5") << 100 << 1039.0 << 20 << 10;
    // At 1000 frames, steps 10 and 20 need 5200 and 2600 px, so 50, with 20 labels filling 1040
    // px, is the first that fits.
    QTest::addRow("fifty in the next decade") << 1000 << 1040.0 << 20 << 50;
    // Three frames on a 10 px axis still expect step 5, though no step leaves a 52 px share.
    QTest::addRow("fewer frames than the step") << 3 << 10.0 << 20 << 5;
}

void TestChannelChart::axisStepIsTheFirstOfOneTwoFiveThatFits()
{
    QFETCH(int, frames);
    QFETCH(double, axisWidthPx);
    QFETCH(int, labelWidthPx);
    QFETCH(int, step);

    QCOMPARE(FrameAxisStep(frames, axisWidthPx, labelWidthPx), step);
}

void TestChannelChart::unknownValuesLeaveGaps_data()
{
    QTest::addColumn<int>("frames");
    QTest::addColumn<QList<int>>("unknown");

    // With markers on each frame; frame 4, alone between gaps, is a marker without a line.
    QTest::addRow("8 frames") << 8 << QList<int>{3, 5, 8};
    // Without markers, except on frame 51, alone.
    QTest::addRow("100 frames") << 100 << QList<int>{30, 50, 52, 70, 71, 72, 73, 74, 75, 76, 77};
}

void TestChannelChart::unknownValuesLeaveGaps()
{
    QFETCH(int, frames);
    QFETCH(QList<int>, unknown);

    std::vector<std::optional<double>> values;
    for (int frame = 1; frame <= frames; ++frame) {
        // Unknown frames are empty values; the known ones lie between 50 and 150.
        values.push_back(unknown.contains(frame) ? std::nullopt
                                                 : std::optional(100 + 50 * std::sin(frame)));
    }
    // Plotted before the window is first laid out, so that the line must follow the plot
    // area to where the layout puts it.
    Form1 form;
    form.MSChart1->Plot(values);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.MSChart1->RowCount(), frames);
    // valueOf dereferences the optional, so it is called only for known frames.
    const auto valueOf = [&](int frame) {
        return *values[std::size_t(frame - 1)];
    };
    // The chart lays its axes out when events are next taken.
    QTRY_VERIFY(ChartPicture(*form.MSChart1).DrawsNear({1, valueOf(1)}));

    const ChartPicture picture(*form.MSChart1);
    for (int frame = 1; frame <= frames; ++frame) {
        const QString where = QString::number(frame);
        const bool known = !unknown.contains(frame);
        QCOMPARE(form.MSChart1->RowHasPoint(frame), known);
        if (!known) {
            // For a gap only the x position matters: the whole column must lack the line's colour,
            // so neither a line nor a marker crosses it.
            QVERIFY2(!picture.DrawsNear({double(frame), 0}, true), qPrintable(where));
            continue;
        }
        QCOMPARE(form.MSChart1->RowValue(frame), valueOf(frame));
        QVERIFY2(picture.DrawsNear({double(frame), valueOf(frame)}), qPrintable(where));
        // The point halfway between two known neighbours lies on the segment joining them; it is
        // checked only when the next frame is known, since a gap must follow an unknown one.
        if (frame < frames && !unknown.contains(frame + 1)) {
            const QPointF halfway(frame + 0.5, (valueOf(frame) + valueOf(frame + 1)) / 2);
            QVERIFY2(picture.DrawsNear(halfway), qPrintable(where + u" to the next"_qs));
        }
    }
}

// QTEST_MAIN makes the application object and runs each private slot in order, with initTestCase
// first.
QTEST_MAIN(TestChannelChart)
#include "tst_ChannelChart.moc"
