// SPDX-License-Identifier: GPL-3.0-or-later
// beacon_synth: writes a recording of synthetic beacon frames for the tests and benchmarks,
// and prints the frame lines it keyed.

#include "BeaconSynth.h"

#include <sndfile.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Printed verbatim by --help. It lists only the options main parses: spin fades, clicks, carrier,
// hum, neighbour, jitter and drift in BeaconSynthOptions keep their defaults in this tool.
constexpr char Usage[] =
    "Usage: beacon_synth [OPTION]... OUTPUT\n"
    "Writes a recording of synthetic AO-7 beacon frames to OUTPUT, in the format its\n"
    "extension names (.wav, .rf64, .au, .flac, .ogg for Vorbis, .opus, .mp3, .raw for\n"
    "16-bit mono samples), and prints the frame lines it keyed, one a line, on standard\n"
    "output.\n"
    "\n"
    "  --frames N      frames to key (default 2)\n"
    "  --rate HZ       sample rate (default 8000)\n"
    "  --wpm W         nominal speed; each frame within +-5% of it (default 20)\n"
    "  --spread F      each frame's speed within +-F of the nominal (default 0.05)\n"
    "  --tone HZ       every frame at this tone (default: each frame at random in 300-2500)\n"
    "  --snr DB        white noise at this SNR in 2500 Hz (default: no noise)\n"
    "  --fading        gain -5 + 5 cos(2 pi t / 8 s) dB\n"
    "  --sweep         tone f0 + 500 tanh((t - T/2) / 25 s)\n"
    "  --others N      N other stations keying Morse (with HI HI and numbers)\n"
    "  --seconds S     make the recording at least S seconds long\n"
    "  --cut S         end the recording after S seconds, wherever the keying is\n"
    "  --lead S        S seconds before the first frame (default: random 0.5-3)\n"
    "  --mute F:D      key digit D (0-71) of frame F (from 0) as silence\n"
    "  --keyed FILE    key the frame lines of FILE ('HI HI 1nn ... 6nn', one a line) as\n"
    "                  the first frames, instead of random values\n"
    "  --channels N    channels, each with the same audio (default 1)\n"
    "  --seed N        random seed (default 1)\n"
    "  --times         begin each printed frame line with the seconds where its last digit\n"
    "                  ends, and a tab\n"
    "  --help          show this help\n";

// Exit status 2 marks a usage error; failures writing the file return 1 instead.
int Fail(const std::string& message)
{
    std::fprintf(stderr, "beacon_synth: %s\n", message.c_str());
    return 2;
}

// Maps the text after the last dot to a libsndfile major format with its subtype; for example
// "out.tar.flac" gives FLAC with 16-bit PCM. A path with no dot, or an unknown extension, gives 0,
// which main rejects.
int FormatFor(const std::string& path)
{
    const auto dot = path.rfind('.');
    const std::string extension = dot == std::string::npos ? "" : path.substr(dot + 1);
    if (extension == "wav") {
        return SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    }
    if (extension == "rf64") {
        return SF_FORMAT_RF64 | SF_FORMAT_PCM_16;
    }
    if (extension == "au") {
        return SF_FORMAT_AU | SF_FORMAT_PCM_16;
    }
    if (extension == "flac") {
        return SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
    }
    if (extension == "ogg") {
        // Vorbis, Opus and MP3 take no PCM subtype: they encode the float samples lossily.
        return SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    }
    if (extension == "opus") {
        return SF_FORMAT_OGG | SF_FORMAT_OPUS;
    }
    if (extension == "mp3") {
        return SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
    }
    if (extension == "raw") {
        return SF_FORMAT_RAW | SF_FORMAT_PCM_16;
    }
    return 0;
}

// The groups of each frame line in path, appended to groups; false when a line that
// begins with "HI HI" does not hold 24 groups.
bool ReadFrameLines(const std::string& path, std::vector<std::array<int, 24>>& groups)
{
    std::ifstream file(path);
    if (!file) {
        return false;
    }
    std::string line;
    while (std::getline(file, line)) {
        // Only lines that start exactly with "HI HI " count, so headings and blank lines may sit
        // between frames. A line printed with --times begins with its seconds and so is skipped
        // too.
        if (line.rfind("HI HI ", 0) != 0) {
            continue;
        }
        // Each group is read as one integer, row digit included; for example "105" becomes 105.
        // Words after the 24th are ignored, and a short or non-numeric line fails the whole file.
        std::istringstream words(line.substr(6));
        std::array<int, 24> frame{};
        for (int& group : frame) {
            if (!(words >> group)) {
                return false;
            }
        }
        groups.push_back(frame);
    }
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    BeaconSynthOptions options;
    int channels = 1;
    bool times = false;
    double cutSeconds = -1;
    std::string output;
    // Every argument that does not start with "--" is taken as OUTPUT, so the last such argument
    // wins.
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        // Consumes the next argument by advancing i, so the loop skips it; nullptr when the option
        // is last.
        auto value = [&]() -> const char* {
            return i + 1 < argc ? argv[++i] : nullptr;
        };
        const char* v = nullptr;
        if (argument == "--help") {
            std::fputs(Usage, stdout);
            return 0;
        } else if (argument == "--fading") {
            options.fading = true;
        } else if (argument == "--sweep") {
            options.sweep = true;
        } else if (argument == "--times") {
            times = true;
        } else if (argument.rfind("--", 0) == 0) {
            v = value();
            if (v == nullptr) {
                return Fail(argument + " needs a value");
            }
            // std::atof yields 0 for text that is not a number, so such a value passes as zero.
            const double number = std::atof(v);
            if (argument == "--frames") {
                options.frames = int(number);
            } else if (argument == "--rate") {
                options.rateHz = number;
            } else if (argument == "--wpm") {
                options.wordsPerMinute = number;
            } else if (argument == "--spread") {
                options.speedSpread = number;
            } else if (argument == "--tone") {
                options.toneHz = number;
            } else if (argument == "--snr") {
                options.snrDb2500 = number;
            } else if (argument == "--others") {
                options.otherStations = int(number);
            } else if (argument == "--seconds") {
                options.durationSeconds = number;
            } else if (argument == "--cut") {
                cutSeconds = number;
            } else if (argument == "--lead") {
                options.leadSeconds = number;
            } else if (argument == "--channels") {
                channels = int(number);
            } else if (argument == "--seed") {
                // Parsed apart from the double so a seed above 2^53 keeps every bit.
                options.seed = std::strtoull(v, nullptr, 10);
            } else if (argument == "--keyed") {
                // The option may be repeated; each file's frames are appended after the earlier
                // ones.
                if (!ReadFrameLines(v, options.groups)) {
                    return Fail(std::string("cannot read 24 groups a frame line from ") + v);
                }
            } else if (argument == "--mute") {
                int frame = 0;
                int digit = 0;
                if (std::sscanf(v, "%d:%d", &frame, &digit) != 2) {
                    return Fail("--mute needs FRAME:DIGIT");
                }
                // No range check here: the pair is stored as given.
                options.mutedDigits.emplace_back(frame, digit);
            } else {
                return Fail("unknown option " + argument + " (try --help)");
            }
        } else {
            output = argument;
        }
    }
    const int format = FormatFor(output);
    // An empty OUTPUT also yields format 0; rates under 1000 Hz are refused.
    if (output.empty() || format == 0 || channels < 1 || options.rateHz < 1000) {
        return Fail("give OUTPUT with a known extension, and sensible values (try --help)");
    }
    // The constructor keys every frame and fixes the total length before any sample is rendered.
    BeaconSynth synth(options);
    SF_INFO info{};
    info.samplerate = int(options.rateHz);
    info.channels = channels;
    info.format = format;
    SNDFILE* file = sf_open(output.c_str(), SFM_WRITE, &info);
    if (file == nullptr) {
        std::fprintf(stderr, "beacon_synth: cannot write %s: %s\n", output.c_str(),
                     sf_strerror(nullptr));
        return 1;
    }
    std::vector<float> block(8192);
    std::vector<float> interleaved;
    // With --cut the count is the truncated product; for example 2.5 s at 8000 Hz gives 20000
    // samples. A cut past the end is harmless, because render then returns 0 and ends the loop.
    std::int64_t samplesLeft =
        cutSeconds >= 0 ? std::int64_t(cutSeconds * options.rateHz) : synth.totalSamples();
    while (samplesLeft > 0) {
        // At most 8192 samples a pass, and fewer for the last piece before the cut.
        const std::size_t count = synth.render(
            std::span(block).first(std::size_t(std::min<std::int64_t>(8192, samplesLeft))));
        samplesLeft -= std::int64_t(count);
        if (count == 0) {
            break;
        }
        // Frames are interleaved, one copy of the sample per channel; for example two channels and
        // three samples give a b, a b, c c order as L R L R L R.
        interleaved.resize(count * std::size_t(channels));
        for (std::size_t i = 0; i < count; ++i) {
            for (int c = 0; c < channels; ++c) {
                interleaved[i * std::size_t(channels) + std::size_t(c)] = block[i];
            }
        }
        // sf_writef_float counts frames, not samples, so it is given count and not count times
        // channels.
        if (sf_writef_float(file, interleaved.data(), sf_count_t(count)) != sf_count_t(count)) {
            std::fprintf(stderr, "beacon_synth: cannot write %s: %s\n", output.c_str(),
                         sf_strerror(file));
            sf_close(file);
            return 1;
        }
    }
    // Closing writes the header and flushes encoder buffers, so an error can first appear here.
    if (sf_close(file) != 0) {
        std::fprintf(stderr, "beacon_synth: cannot write %s\n", output.c_str());
        return 1;
    }
    // The lines are printed only after the file is complete. frames() lists every keyed frame,
    // including those past a --cut.
    for (const SynthFrame& frame : synth.frames()) {
        if (times) {
            // The end of the frame's last digit, to the millisecond.
            std::printf("%.3f\t", frame.endSeconds);
        }
        std::printf("%s\n", frame.line().c_str());
    }
    return 0;
}
