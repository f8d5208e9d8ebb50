// SPDX-License-Identifier: GPL-3.0-or-later
#include "listening/ListenSession.h"

#include "audio/BeaconDecoder.h"
#include "audio/BeaconLog.h"
#include "listening/KeptAudio.h"
#include "listening/WaterfallColumns.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

// Two listenings started in the same second, or a folder that holds the names already:
// the next free name is taken, never a file replaced.
constexpr int MaxNameAttempts = 20;

// Attempt 0 keeps the name as it is, and attempt n puts "-(n+1)" before the last suffix. So
// "x.txt" at attempt 1 becomes "x-2.txt". completeBaseName keeps every dot but the last, so only
// the final suffix moves.
QString NumberedPath(const QString& path, int attempt)
{
    if (attempt == 0) {
        return path;
    }
    const QFileInfo info(path);
    return info.dir().filePath(info.completeBaseName() + u'-' + QString::number(attempt + 1) +
                               u'.' + info.suffix());
}

} // namespace

ListenSession::ListenSession(QObject* parent) : QObject(parent) {}

ListenSession::~ListenSession()
{
    End();
}

bool ListenSession::Begin(const QString& folder, const QDateTime& start, double sampleRateHz,
                          const QString& inputName, QString& error)
{
    // Stops and joins a session still running before its files, decoder and queue are replaced.
    End();
    const ListenFiles named = ListenFileNames(folder, start);
    bool created = false;
    // The log and audio names advance together so the pair keeps one stem. A pair is passed over
    // if either file exists, and NewOnly makes the open itself refuse a log that appeared
    // meanwhile.
    for (int attempt = 0; attempt < MaxNameAttempts && !created; ++attempt) {
        files = {NumberedPath(named.logPath, attempt), NumberedPath(named.audioPath, attempt)};
        if (QFileInfo::exists(files.logPath) || QFileInfo::exists(files.audioPath)) {
            continue;
        }
        log.setFileName(files.logPath);
        if (!log.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (QFileInfo::exists(files.logPath)) {
                continue; // taken between the look and the open
            }
            error = QCoreApplication::translate("ListenSession", "%1 could not be created: %2")
                        .arg(QDir::toNativeSeparators(files.logPath), log.errorString());
            return false;
        }
        created = true;
    }
    if (!created) {
        error = QCoreApplication::translate("ListenSession", "no free name for a new log beside %1")
                    .arg(QDir::toNativeSeparators(named.logPath));
        return false;
    }
    // If the audio cannot be created, the log just made is removed, so a Begin that fails here
    // leaves neither file. KeptAudio::Create removes its own file on failure.
    audio = std::make_unique<KeptAudio>();
    if (!audio->Create(files.audioPath, sampleRateHz, error)) {
        log.close();
        log.remove();
        audio.reset();
        return false;
    }
    const QByteArray header = BeaconLogHeader(inputName);
    if (log.write(header) != header.size() || !log.flush()) {
        error = QCoreApplication::translate("ListenSession", "%1 could not be written: %2")
                    .arg(QDir::toNativeSeparators(files.logPath), log.errorString());
        log.close();
        // KeptAudio::Close removes the audio file here, because it got no samples yet.
        audio->Close();
        audio.reset();
        return false;
    }

    // These are set before the worker starts. The thread's start orders them before anything Work
    // reads, so Work reads them without the lock.
    startUtc = start.toUTC();
    rateHz = sampleRateHz;
    columnsDone = 0;
    writeFailed = false;
    decoder = std::make_unique<BeaconDecoder>(sampleRateHz);
    decoder->setFrameHandler([this](const HeardFrame& frame) { OnFrame(frame); });
    columns = std::make_unique<WaterfallColumns>(sampleRateHz);
    {
        // Clears blocks and a pin request left from an earlier session, so none of it reaches the
        // new decoder.
        const std::lock_guard lock(queueMutex);
        queue.clear();
        ending = false;
        pinRequest.reset();
    }
    worker = std::thread([this] { Work(); });
    // Emitted on the calling thread, so a view of the log gets the header as well as the lines the
    // worker writes later.
    emit logWritten(header);
    return true;
}

void ListenSession::Push(std::span<const float> monoSamples)
{
    {
        const std::lock_guard lock(queueMutex);
        // Once End has set ending, blocks are dropped rather than queued behind the last one. The
        // span's samples are copied into the queue, so the caller may reuse its buffer.
        if (ending) {
            return;
        }
        queue.emplace_back(monoSamples.begin(), monoSamples.end());
    }
    // Notifying after the lock is released lets the worker take the mutex at once when it wakes.
    queueFilled.notify_one();
}

void ListenSession::End()
{
    // Does nothing when no worker was started or End already joined it, so the destructor and
    // Begin can always call it.
    if (!worker.joinable()) {
        return;
    }
    {
        const std::lock_guard lock(queueMutex);
        ending = true;
    }
    queueFilled.notify_one();
    // The join returns only after Work has drained the queue, finished the decoder and closed both
    // files. Only then are the objects it used released.
    worker.join();
    decoder.reset();
    columns.reset();
    audio.reset();
}

void ListenSession::PinTone(std::optional<double> toneHz)
{
    // Only the latest request is kept: two calls before the worker wakes leave the second. No
    // notify follows, so the worker picks the request up when it next wakes.
    const std::lock_guard lock(queueMutex);
    pinRequest = toneHz;
}

void ListenSession::Work()
{
    for (;;) {
        std::vector<float> block;
        // The outer optional is empty when there is no request. An inner nullopt is a request to
        // search again.
        std::optional<std::optional<double>> pin;
        bool last = false;
        {
            std::unique_lock lock(queueMutex);
            queueFilled.wait(lock, [this] { return ending || !queue.empty() || pinRequest; });
            pin.swap(pinRequest);
            if (!queue.empty()) {
                block = std::move(queue.front());
                queue.pop_front();
            } else {
                // last is set only when ending and the queue is empty. One block is taken per
                // pass, so every queued block is processed before the loop ends.
                last = ending;
            }
        }
        // A pin taken in the same pass as a block is applied before that block is decoded.
        if (pin) {
            decoder->pinTone(*pin);
        }
        if (!block.empty()) {
            Process(block);
        }
        if (last) {
            break;
        }
    }
    // finish comes after the last block, so a frame in progress reaches OnFrame and is written
    // before the log is closed.
    decoder->finish();
    audio->Close();
    log.close();
}

void ListenSession::Process(std::span<const float> samples)
{
    QString error;
    // One flag covers both files: after the first failure of the audio or the log, neither is
    // written again and failed is emitted once. Decoding and the waterfall go on.
    if (!writeFailed && !audio->Write(samples, error)) {
        writeFailed = true;
        emit failed(error);
    }
    decoder->push(samples);
    columns->Push(samples, [this](const SpectrumColumn& column) { OnColumn(column); });
}

void ListenSession::OnColumn(const SpectrumColumn& column)
{
    // Counting before use makes atSeconds the end of the column: the first column ends at 0.08 s
    // and the 750th at 60 s.
    ++columnsDone;
    emit spectrum(QList<float>(column.levelsDb.begin(), column.levelsDb.end()), column.peakDbfs,
                  double(columnsDone) * WaterfallColumns::ColumnSeconds);
    // The status is read once per column, so it is emitted at most 12.5 times a second.
    const BeaconDecoder::Status now = decoder->status();
    emit status(now.toneHz, now.wordsPerMinute, now.snrDb2500, now.tracking);
}

void ListenSession::OnFrame(const HeardFrame& frame)
{
    // The frame's lines are timed from startUtc, which is the listening's start in UTC.
    WriteLog(BeaconLogLines(frame, startUtc));
    emit frameHeard(frame.startSeconds, frame.endSeconds, frame.toneHz, frame.isComplete());
}

void ListenSession::WriteLog(const QByteArray& bytes)
{
    if (!writeFailed && (log.write(bytes) != bytes.size() || !log.flush())) {
        writeFailed = true;
        emit failed(QCoreApplication::translate("ListenSession", "%1 could not be written: %2")
                        .arg(QDir::toNativeSeparators(files.logPath), log.errorString()));
        return;
    }
    emit logWritten(bytes);
}
