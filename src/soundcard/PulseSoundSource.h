// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "soundcard/SoundSource.h"

#include <QMutex>

#include <atomic>
#include <functional>

struct pa_context;
struct pa_stream;
struct pa_threaded_mainloop;

// Sound input through the PulseAudio client library, which PipeWire serves too. Used where
// Qt Multimedia cannot serve: it lists the monitors of output devices, it follows a stream
// that the server moves to another input, and each Start() connects anew, so that a server
// that was restarted is found again.
class PulseSoundSource : public SoundSource {
public:
    // The rate asked of the server, which resamples: 8 kHz holds the 200–3000 Hz of the
    // beacon's tone with room to spare and keeps the kept audio small.
    static constexpr double CaptureRateHz = 8000;

    PulseSoundSource();
    ~PulseSoundSource() override;
    PulseSoundSource(const PulseSoundSource&) = delete;
    PulseSoundSource& operator=(const PulseSoundSource&) = delete;

    // Whether a sound server answers now.
    static bool ServerAnswers();

    SoundInputList Inputs() override;
    bool Start(const QString& inputId, const Handlers& handlers, QString& error) override;
    void Stop() override;
    void WatchInputs(std::function<void()> changed) override;
    double RateHz() const override { return CaptureRateHz; }
    QString InputInUse() const override;

private:
    bool Connect(QString& error); // with the loop locked
    void Disconnect();            // with the loop unlocked
    bool WaitForContext(QString& error);
    void ReportLost(const QString& reason);
    void Subscribe(); // with the loop locked and the context ready

    static void OnContextState(pa_context* context, void* self);
    static void OnStreamState(pa_stream* stream, void* self);
    static void OnStreamRead(pa_stream* stream, size_t bytes, void* self);
    static void OnStreamMoved(pa_stream* stream, void* self);

    pa_threaded_mainloop* loop = nullptr;
    pa_context* context = nullptr;
    pa_stream* stream = nullptr;
    Handlers handlers;
    std::function<void()> inputsChanged; // guarded by the loop's lock while there is a loop
    bool streaming = false;              // handlers may run; guarded by the loop's lock
    bool lostReported = false;
    mutable QMutex inUseMutex;
    QString inUse;
};
