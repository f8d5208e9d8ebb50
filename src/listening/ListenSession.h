// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "listening/ListenFiles.h"

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QList>
#include <QObject>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <thread>
#include <vector>

class BeaconDecoder;
class KeptAudio;
class WaterfallColumns;
struct HeardFrame;
struct SpectrumColumn;

// One listening: live audio in, a beacon log and the kept audio out, and what a window shows
// of it. The sound thread hands samples to Push(), which only queues them; a worker thread
// of its own decodes them, keeps the audio, writes each frame's lines to the log as the frame
// ends (flushed at once), and computes the waterfall. So neither a busy window nor a slow
// disk holds up the sound thread, and the window is told through queued signals.
class ListenSession : public QObject {
    Q_OBJECT

public:
    explicit ListenSession(QObject* parent = nullptr);
    ~ListenSession() override;

    // Creates the log (its header names inputName) and the audio file, both new: a name
    // that is taken is passed over for the next free "-2", "-3" … Starts the worker.
    bool Begin(const QString& folder, const QDateTime& startUtc, double rateHz,
               const QString& inputName, QString& error);
    // Any thread: queues a block of samples.
    void Push(std::span<const float> monoSamples);
    // Ends the listening: the queued audio is decoded, a frame in progress is written as its
    // comment line, and the log and audio file are closed whole. Returns when that is done.
    void End();
    // Follow this tone only, or (nullopt) search for the beacon again.
    void PinTone(std::optional<double> toneHz);

    bool Running() const { return worker.joinable(); }
    const ListenFiles& Files() const { return files; }
    QDateTime StartUtc() const { return startUtc; }

signals:
    // Bytes just written to the log and flushed.
    void logWritten(const QByteArray& lines);
    // A frame ended at endSeconds (counted from the start of the listening).
    void frameHeard(double startSeconds, double endSeconds, double toneHz, bool complete);
    // A waterfall column ending at atSeconds: levels of 0–3000 Hz in 10 Hz rows.
    void spectrum(const QList<float>& levelsDb, float peakDbfs, double atSeconds);
    void status(double toneHz, double wordsPerMinute, double snrDb2500, bool tracking);
    // Writing the log or the audio failed; what was written before stays.
    void failed(const QString& error);

private:
    void Work();
    void Process(std::span<const float> samples);
    void OnFrame(const HeardFrame& frame);
    void OnColumn(const SpectrumColumn& column);
    void WriteLog(const QByteArray& bytes);

    ListenFiles files;
    QDateTime startUtc;
    QFile log;
    std::unique_ptr<KeptAudio> audio;
    std::unique_ptr<BeaconDecoder> decoder;
    std::unique_ptr<WaterfallColumns> columns;
    double rateHz = 0;
    qint64 columnsDone = 0;
    bool writeFailed = false;

    std::thread worker;
    std::mutex queueMutex;
    std::condition_variable queueFilled;
    std::deque<std::vector<float>> queue;
    bool ending = false;
    std::optional<std::optional<double>> pinRequest; // guarded by queueMutex
};
