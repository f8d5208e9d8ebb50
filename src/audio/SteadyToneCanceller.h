// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <complex>
#include <span>
#include <vector>

// Takes steady tones (a carrier, a birdie, mains hum's harmonics) out of the audio before it
// is downconverted. Left in, a carrier 100 Hz from the beacon passes the downconverter's
// block average almost whole and turns fast there, so the noise is taken several dB too high
// and every decision too weak; at 10 dB over the beacon nothing at all was heard.
//
// Each tone offered is first measured (its frequency from how fast its phase turns, a tenth
// of a hertz off at worst), then followed: its amplitude and phase through a one-pole
// average over a quarter of a second, a notch under a hertz wide that a keyed signal beside
// it passes untouched, and its frequency through the same turning of the phase. The tone,
// so followed, is subtracted. A tone that falls away is let go. A tone whose measurement or
// following pulls it away from where it was offered is a keyed signal beside it showing
// through (the beacon 11 Hz from a weak hum harmonic was measured, followed and taken out):
// it is let go and not taken up again for a while.
class SteadyToneCanceller {
public:
    explicit SteadyToneCanceller(double sampleRateHz);
    // A steady tone near this frequency is in the audio; one already followed is ignored.
    void offer(double toneHz);
    // Subtracts the followed tones from the samples in place.
    void process(std::span<float> samples);
    std::vector<double> followedHz() const; // the tones being subtracted, for tests

private:
    struct Tone {
        double hz = 0;
        std::complex<double> rotation; // e^{j2πf/rate}
        std::complex<double> oscillator{1, 0};
        std::complex<double> amplitude; // the averaged x·e^{−jφ}: half the tone's amplitude
        bool measured = false;
        long samples = 0;             // since the tone was offered or its frequency last corrected
        std::complex<double> turning; // Σ a_k·conj(a_{k−1}) while it is measured
        std::complex<double> lastCheck; // the amplitude at the last correction
        double level = 0;               // |amplitude| when it was measured
        double measuredHz = 0;
        long faintChecks = 0;
    };
    void setFrequency(Tone& tone, double hz) const;
    // Whether the tone has been pulled away (at this sample's check).
    bool step(Tone& tone, float& sample) const;
    // Whether the tone has been pulled away from where it was offered or measured.
    bool check(Tone& tone) const;

    double rateHz;
    long checkSamples;
    long measureChecks;
    double measureSmoothing;
    double followSmoothing;
    std::vector<Tone> tones;
    std::vector<std::pair<double, long long>> refused; // (Hz, until which sample)
    long long samplesProcessed = 0;
};
