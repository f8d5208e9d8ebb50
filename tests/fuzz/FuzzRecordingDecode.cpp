// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as a recording: libsndfile reads them from memory, as it reads a file, and the
// beacon decoder hears what they hold. Nothing may crash or read out of bounds, and every
// frame handed on must keep its shape and give a log line.

#include "audio/BeaconDecoder.h"
#include "audio/BeaconLog.h"
#include "audio/HeardFrame.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// The rates a recording may have (the same range as kelvory-listen's --rate); the reader
// refuses others before the decoder is set up, so they are no input of the decode.
constexpr int LowestRateHz = 8000;
constexpr int HighestRateHz = 768000;
// Enough audio for every stage to run (the noise estimate, the tone track, a search for a
// start), few enough samples that an input takes well under a second.
constexpr sf_count_t MaxFramesRead = 1 << 16;
// A header may claim 65,535 channels: a block holds this many samples, whatever the count.
constexpr sf_count_t BlockSamples = 1 << 15;

void require(bool holds)
{
    if (!holds) {
        std::abort();
    }
}

// The bytes as libsndfile's virtual file: reads, seeks and the length, nothing written.
struct MemoryFile {
    const std::uint8_t* data = nullptr;
    sf_count_t size = 0;
    sf_count_t position = 0;
};

sf_count_t FileLength(void* user)
{
    return static_cast<MemoryFile*>(user)->size;
}

sf_count_t Seek(sf_count_t offset, int whence, void* user)
{
    auto* file = static_cast<MemoryFile*>(user);
    sf_count_t from = 0;
    if (whence == SEEK_CUR) {
        from = file->position;
    } else if (whence == SEEK_END) {
        from = file->size;
    }
    // A seek far outside the bytes (a length field of 2^63) must not overflow.
    if (offset > file->size - from || offset < -from) {
        return -1;
    }
    file->position = from + offset;
    return file->position;
}

sf_count_t Read(void* destination, sf_count_t count, void* user)
{
    auto* file = static_cast<MemoryFile*>(user);
    const sf_count_t available = std::max<sf_count_t>(0, file->size - file->position);
    const sf_count_t taken = std::clamp<sf_count_t>(count, 0, available);
    if (taken > 0) {
        std::memcpy(destination, file->data + file->position, std::size_t(taken));
    }
    file->position += taken;
    return taken;
}

sf_count_t Write(const void*, sf_count_t, void*)
{
    return 0;
}

sf_count_t Tell(void* user)
{
    return static_cast<MemoryFile*>(user)->position;
}

void CheckFrame(const HeardFrame& frame)
{
    bool complete = true;
    for (const signed char digit : frame.digits) {
        require(digit >= -1 && digit <= 9);
        complete = complete && digit >= 0;
    }
    require(frame.isComplete() == complete);
    require(std::isfinite(frame.startSeconds) && std::isfinite(frame.endSeconds));
    require(std::isfinite(frame.toneHz) && std::isfinite(frame.wordsPerMinute));
    require(!BeaconLogLines(frame).isEmpty());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    MemoryFile memory{data, sf_count_t(size), 0};
    SF_VIRTUAL_IO io{FileLength, Seek, Read, Write, Tell};
    SF_INFO info{};
    SNDFILE* file = sf_open_virtual(&io, SFM_READ, &info, &memory);
    if (file == nullptr) {
        return 0;
    }
    if (info.channels <= 0 || info.samplerate < LowestRateHz || info.samplerate > HighestRateHz) {
        sf_close(file);
        return 0;
    }
    BeaconDecoder decoder(info.samplerate);
    decoder.setFrameHandler(CheckFrame);
    const sf_count_t blockFrames = std::max<sf_count_t>(1, BlockSamples / info.channels);
    std::vector<float> interleaved(std::size_t(blockFrames * info.channels));
    std::vector<float> mono;
    sf_count_t framesRead = 0;
    while (framesRead < MaxFramesRead) {
        const sf_count_t got = sf_readf_float(file, interleaved.data(),
                                              std::min(blockFrames, MaxFramesRead - framesRead));
        if (got <= 0) {
            break;
        }
        framesRead += got;
        // Mixed down as the file reader mixes: the mean of the channels.
        mono.assign(std::size_t(got), 0.0f);
        for (std::size_t i = 0; i < mono.size(); ++i) {
            for (int c = 0; c < info.channels; ++c) {
                mono[i] += interleaved[i * std::size_t(info.channels) + std::size_t(c)];
            }
            mono[i] /= float(info.channels);
        }
        decoder.push(mono);
    }
    decoder.finish();
    sf_close(file);
    return 0;
}
