// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QList>
#include <QWidget>

#include <optional>
#include <vector>

// The waterfall: 0–3000 Hz upwards, time to the right (the newest column at the right edge),
// over the last minute while listening or over a whole recording. It marks the tone the
// decoder follows and each frame where it was heard. A click chooses the tone to follow; a
// click while a tone is chosen releases it to the automatic search.
class WaterfallView : public QWidget {
    Q_OBJECT

public:
    static constexpr int Columns = 750; // a minute of 80 ms columns
    static constexpr double TopHz = 3000;

    explicit WaterfallView(QWidget* parent = nullptr);

    // Empties the picture and the marks, for a new listening.
    void Clear();
    // Adds a live column ending at atSeconds (from the start of the listening).
    void AddColumn(const QList<float>& levelsDb, double atSeconds);
    // Shows a whole recording of totalSeconds at once, its columns pooled to fit.
    void ShowWhole(const std::vector<QList<float>>& columnsDb, double totalSeconds);
    // The tone the decoder follows now (nullopt: none found), and whether it was chosen.
    void SetTone(std::optional<double> toneHz);
    void SetPinned(std::optional<double> toneHz);
    void AddFrame(double startSeconds, double endSeconds, double toneHz, bool complete);

    std::optional<double> PinnedTone() const { return pinnedHz; }
    int MarkedFrames() const { return static_cast<int>(frames.size()); }
    // The tone at a point of the widget, for the click and for tests.
    double ToneAt(const QPoint& point) const;
    QPoint PointOf(double seconds, double toneHz) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // A click chose a tone (pinned) or released it (nullopt).
    void pinChanged(std::optional<double> toneHz);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    struct FrameMark {
        double startSeconds;
        double endSeconds;
        double toneHz;
        bool complete;
        int number;
    };

    QRect PictureRect() const;
    void PaintColumn(int x, const QList<float>& levelsDb);
    double SpanSeconds() const;

    QImage picture;
    double endSeconds = 0; // the time at the picture's right edge
    double spanSeconds;    // the time the picture covers
    std::optional<double> toneHz;
    std::optional<double> pinnedHz;
    std::vector<FrameMark> frames;
    int framesSeen = 0;
};
