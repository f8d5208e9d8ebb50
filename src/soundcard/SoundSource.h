// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "soundcard/SoundInputInfo.h"

#include <QString>

#include <functional>
#include <span>

// A live sound input: mono float samples at a rate the source chooses, handed on from a
// thread of the sound system (never the window's), so that a busy window loses no audio.
class SoundSource {
public:
    struct Handlers {
        // A block of samples, in order, without gaps (a gap the server reports is silence).
        std::function<void(std::span<const float> monoSamples)> samples;
        // The sound server moved the stream to another input (the one in use went away).
        std::function<void(const QString& inputId)> moved;
        // No input is left: the device went away with none to take its place, or the sound
        // server stopped. No samples follow.
        std::function<void(const QString& reason)> lost;
    };

    virtual ~SoundSource() = default;

    // Asks the sound system which inputs there are; waits a few seconds at most.
    virtual SoundInputList Inputs() = 0;
    // Starts capturing inputId (empty: the system's default). On success the handlers run
    // until Stop(); the rate and the input in use are known from then on.
    virtual bool Start(const QString& inputId, const Handlers& handlers, QString& error) = 0;
    // Stops capturing; no handler runs after it returns. Safe to call when not started.
    virtual void Stop() = 0;
    // From now on, changed runs on a thread of the sound system whenever an input comes or
    // goes (a USB sound card plugged in or pulled out), until an empty function is given.
    // Whatever it does must be quick: the sound system waits for it.
    virtual void WatchInputs(std::function<void()> changed) = 0;
    virtual double RateHz() const = 0;
    virtual QString InputInUse() const = 0;
};
