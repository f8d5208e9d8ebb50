// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <span>
#include <vector>

// Finds the beacon's tone in the short-time spectra and follows it. Each row's decision
// looks at the rows a little before and after it (centred, so a steady drift causes no
// lag), which delays the decision by that many rows.
class ToneTracker {
public:
    struct Point {
        double centreSample = 0;
        double toneHz = 0;
        bool present = false; // a tone stands clearly above the noise floor
    };
    using PointHandler = std::function<void(const Point&)>;

    ToneTracker(int firstBin, double binHz, int rowsEachSide);
    void setPointHandler(PointHandler handler) { pointHandler = std::move(handler); }
    void pushRow(std::span<const float> powers, double centreSample);
    void finish(); // decides the rows still waiting for later ones
    void pinTone(std::optional<double> toneHz) { pinnedHz = toneHz; }
    bool pinned() const { return pinnedHz.has_value(); }
    // Follows the keyed tone at toneHz from the next row on, wherever it drifts, and never
    // goes to another: one of the tones decoded beside the one the search follows.
    void anchorTo(double toneHz);
    // The keyed tones standing clearly above the noise in the row last decided, the strongest
    // first, well apart: where the beacon may be besides the tone followed.
    const std::vector<double>& keyedPeaksHz() const { return peaksHz; }
    // While a frame is being decided its tone is held through short absences and noise
    // peaks; between frames a new tone (another frame's) is taken at once.
    void holdFrameTone(bool held) { frameHeld = held; }
    double currentToneHz() const { return lastHz; }
    bool present() const { return lastPresent; }
    // The steady tones (carriers, hum, birdies) in the last seconds of spectra.
    const std::vector<double>& steadyTonesHz() const { return steadyPeaksHz; }

private:
    void decide(std::size_t index);

    int lowBin;
    double hzPerBin;
    int side;
    std::deque<std::vector<float>> rows;
    std::deque<double> centres;
    std::size_t decided = 0; // rows decided among those kept
    std::vector<float> sum;
    // Each bin's power, the lowest and the sum, over the last seconds of rows: a bin that is
    // never quiet holds a carrier, hum or a birdie, not keying.
    std::deque<std::vector<float>> longRows;
    std::vector<bool> steady;
    std::vector<double> steadyPeaksHz;
    void findSteadyBins();
    std::optional<double> pinnedHz;
    bool anchored = false;
    std::vector<double> peaksHz;
    void findKeyedPeaks(const std::vector<float>& pair, float median);
    double lastHz = 0;
    bool lastPresent = false;
    int absentRows = 1 << 20; // rows since the followed tone was last present
    bool frameHeld = false;
    PointHandler pointHandler;
};
