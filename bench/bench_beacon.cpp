// SPDX-License-Identifier: GPL-3.0-or-later
// bench_beacon: keys synthetic frames, decodes them in memory and counts the frames right,
// the frame lines wrong, and the comment-only frames.
// Usage: bench_beacon FRAMES RATE WPM SNR-DB SEED [fading] [spin] [sweep] [others=N]
// [clicks=PER-SECOND] [carrier=DB@HZ] [spread=F] [pause=S] [missing=GROUPS]
//        [offkey|offkeywide] [keying=DAH/LETTER/WORD] [jitter=F] [drift=F]
//        [seconds=S] [noframes]

#include "BeaconSynth.h"
#include "audio/BeaconDecoder.h"
#include "audio/BeaconLog.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <random>
#include <string>
#include <tuple>

// "DB@HZ": a level over the beacon and an offset from its tone; without "@HZ" the offset is
// drawn from the seed, lowHz to highHz above or below.
std::pair<double, double> LevelAndOffset(const std::string& text, std::uint64_t seed, double lowHz,
                                         double highHz)
{
    // atof stops at the '@', so "12@-80" gives 12 dB; text with no leading number gives 0 dB.
    const double db = std::atof(text.c_str());
    const auto at = text.find('@');
    if (at != std::string::npos) {
        // The offset is read from after the '@', so "12@-80" puts the source 80 Hz below the
        // beacon's tone.
        return {db, std::atof(text.c_str() + at + 1)};
    }
    // The first draw picks the sign and the second the size, uniform in [lowHz, highHz). For
    // example, with 50 and 150 and draws 0.3 and 0.4, the offset is -(50 + 100 × 0.4) = -90 Hz.
    // The same seed gives the same offset on every run.
    std::mt19937_64 draw(seed);
    std::uniform_real_distribution<double> unit;
    const double sign = unit(draw) < 0.5 ? -1 : 1;
    return {db, sign * (lowHz + (highHz - lowHz) * unit(draw))};
}

int main(int argc, char* argv[])
{
    // Five positional arguments are needed; a shorter command line exits with 2 before anything is
    // keyed.
    if (argc < 6) {
        std::fprintf(stderr, "usage: bench_beacon FRAMES RATE WPM SNR-DB SEED [options]\n");
        return 2;
    }
    BeaconSynthOptions options;
    options.frames = std::atoi(argv[1]);
    options.rateHz = std::atof(argv[2]);
    options.wordsPerMinute = std::atof(argv[3]);
    const std::string snr = argv[4];
    // "none" leaves the keyed SNR unset, and then the SNR error summary at the end is skipped.
    if (snr != "none") {
        options.snrDb2500 = std::atof(argv[4]);
    }
    // Each option drawn from the seed below seeds its own generator with a different multiple and
    // offset of it, so one option's draws do not depend on which other options are given.
    options.seed = std::strtoull(argv[5], nullptr, 10);
    bool verbose = false;
    int missingGroups = 0;
    std::string wavPath;
    std::string keyedPath;
    // Options are read in order and unknown words are ignored. A later option overwrites an
    // earlier one: "keying=" after "offkey" replaces the drawn keying.
    for (int i = 6; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "fading") {
            options.fading = true;
        } else if (a == "spin") {
            // Spin fades of 6-15 dB, periods 3-45 s, flutter 1-5 Hz, drawn from the seed.
            std::mt19937_64 draw(options.seed * 7919 + 17);
            std::uniform_real_distribution<double> unit;
            // unit draws from [0, 1), so the depth falls in [6, 15) dB, the period in [3, 45) s
            // and the flutter in [1, 5) Hz, in that order of draws.
            options.spinFadeDepthDb = 6 + 9 * unit(draw);
            options.spinFadePeriodSeconds = 3 + 42 * unit(draw);
            options.flutterHz = 1 + 4 * unit(draw);
            std::printf("spin fades %.1f dB every %.1f s, flutter %.1f Hz\n",
                        options.spinFadeDepthDb, options.spinFadePeriodSeconds, options.flutterHz);
        } else if (a == "offkey" || a == "offkeywide") {
            // Keying off standard, fixed for the recording, drawn from the seed: dahs of
            // 2.7-3.3 dits, letter gaps 2.5-4, word gaps 5-9 (wide: 2.5-3.5, 2-5, 5-12).
            std::mt19937_64 draw(options.seed * 104729 + 3);
            std::uniform_real_distribution<double> unit;
            const bool wide = a == "offkeywide";
            // The order of the three draws fixes which value each one feeds, so reordering these
            // lines changes the keying a given seed produces.
            options.dahUnits = wide ? 2.5 + unit(draw) : 2.7 + 0.6 * unit(draw);
            options.letterGapUnits = wide ? 2 + 3 * unit(draw) : 2.5 + 1.5 * unit(draw);
            options.wordGapUnits = wide ? 5 + 7 * unit(draw) : 5 + 4 * unit(draw);
            std::printf("keying: dah %.2f, letter gap %.2f, word gap %.2f dits\n", options.dahUnits,
                        options.letterGapUnits, options.wordGapUnits);
        } else if (a.rfind("keying=", 0) == 0) {
            // keying=DAH/LETTER/WORD, in dits.
            std::sscanf(a.c_str() + 7, "%lf/%lf/%lf", &options.dahUnits, &options.letterGapUnits,
                        &options.wordGapUnits);
        } else if (a.rfind("jitter=", 0) == 0) {
            options.elementJitter = std::atof(a.c_str() + 7);
        } else if (a.rfind("drift=", 0) == 0) {
            options.speedDrift = std::atof(a.c_str() + 6);
        } else if (a == "sweep") {
            options.sweep = true;
        } else if (a.rfind("others=", 0) == 0) {
            options.otherStations = std::atoi(a.c_str() + 7);
        } else if (a.rfind("carrier=", 0) == 0) {
            // carrier=DB@HZ: a steady carrier DB over the beacon, HZ from its tone (drawn in
            // 50-150 Hz above or below when left out).
            std::tie(options.carrierDb, options.carrierOffsetHz) =
                LevelAndOffset(a.substr(8), options.seed * 6151 + 11, 50, 150);
            // The carrier level was just assigned through the tie, so the dereference has a value
            // here.
            std::printf("carrier %.1f dB, %.1f Hz from the beacon\n", *options.carrierDb,
                        options.carrierOffsetHz);
        } else if (a.rfind("neighbour=", 0) == 0) {
            // neighbour=DB@HZ: another station keying DB over the beacon, HZ from its tone
            // (drawn in 100-400 Hz above or below when left out).
            std::tie(options.neighbourDb, options.neighbourOffsetHz) =
                LevelAndOffset(a.substr(10), options.seed * 7727 + 5, 100, 400);
            std::printf("another station %.1f dB, %.1f Hz from the beacon\n", *options.neighbourDb,
                        options.neighbourOffsetHz);
        } else if (a.rfind("hum=", 0) == 0) {
            // hum=DB: 50 Hz mains hum and its harmonics, together DB over the beacon.
            options.humDb = std::atof(a.c_str() + 4);
        } else if (a.rfind("clicks=", 0) == 0) {
            options.clicksPerSecond = std::atof(a.c_str() + 7);
        } else if (a.rfind("spread=", 0) == 0) {
            options.speedSpread = std::atof(a.c_str() + 7);
        } else if (a.rfind("tone=", 0) == 0) {
            options.toneHz = std::atof(a.c_str() + 5);
        } else if (a.rfind("missing=", 0) == 0) {
            missingGroups = std::atoi(a.c_str() + 8);
        } else if (a.rfind("pause=", 0) == 0) {
            options.maxPauseSeconds = std::atof(a.c_str() + 6);
        } else if (a.rfind("seconds=", 0) == 0) {
            options.durationSeconds = std::atof(a.c_str() + 8);
        } else if (a.rfind("wav=", 0) == 0) {
            wavPath = a.substr(4);
        } else if (a.rfind("keyed=", 0) == 0) {
            keyedPath = a.substr(6);
        } else if (a == "verbose") {
            verbose = true;
        }
    }
    // A first synth with the same options supplies the frames. Each frame's groups are shifted
    // left by missingGroups and the tail is filled with 650. For example, with missing=2, the
    // third group is keyed first and the last two groups are 650. The second synth below keys
    // these groups.
    if (missingGroups > 0) {
        // Frames keyed without their first groups: a frame read from such a start is
        // numbered wrongly, and every digit it writes is wrong.
        const BeaconSynth drawnFrames(options);
        for (const SynthFrame& drawn : drawnFrames.frames()) {
            std::array<int, 24> groups{};
            groups.fill(650);
            std::copy(drawn.groups.begin() + missingGroups, drawn.groups.end(), groups.begin());
            options.groups.push_back(groups);
        }
    }
    BeaconSynth synth(options);
    const auto& keyed = synth.frames();
    BeaconDecoder decoder(options.rateHz);
    if (verbose) {
        for (const SynthFrame& f : keyed) {
            std::printf("keyed %.2f s %.1f wpm %.0f Hz %s\n", f.startSeconds, f.wordsPerMinute,
                        f.toneHz, f.line().c_str());
        }
    }
    int right = 0;
    int wrong = 0;
    int partial = 0;
    long heardDigits = 0;
    long wrongDigits = 0;
    long heardValues = 0;
    long wrongValues = 0;
    // Marks keyed frames already matched, so a second complete decode of the same frame is counted
    // wrong and not right again.
    std::vector<bool> found(keyed.size(), false);
    long writtenMisnumbered = 0;
    // The SNR written in the log, less the keyed one (the unfaded level), over the frames
    // heard where one was keyed.
    double snrErrorSum = 0;
    double snrErrorWorst = 0;
    int snrFrames = 0;
    // The handler captures the counters by reference, so they are read only after finish() below
    // has returned.
    decoder.setFrameHandler([&](const HeardFrame& frame) {
        if (verbose) {
            std::fputs(BeaconLogLines(frame).constData(), stdout);
        }
        // With shifted frames, every digit written, whole or partial, counts as misnumbered, and
        // none of the scoring below applies.
        if (missingGroups > 0) {
            for (std::size_t d = 0; d < frame.digits.size(); ++d) {
                writtenMisnumbered += frame.digits[d] >= 0 || frame.partialDigits[d] >= 0 ? 1 : 0;
            }
            return;
        }
        // A frame that begins where none was keyed: every value it claims is wrong.
        const bool anyKeyedHere = std::any_of(keyed.begin(), keyed.end(), [&](const SynthFrame& f) {
            return std::abs(f.startSeconds - frame.startSeconds) < 2;
        });
        if (!anyKeyedHere) {
            for (int g = 0; g < 24; ++g) {
                // Group g's value digits sit at g*3+1 and g*3+2; for group 5 these are 16 and 17.
                // A value counts as heard only when both are present (not negative).
                if (frame.partialDigits[std::size_t(g * 3 + 1)] >= 0 &&
                    frame.partialDigits[std::size_t(g * 3 + 2)] >= 0) {
                    ++heardValues;
                    ++wrongValues;
                    std::fprintf(stderr, "wrong value %d at %.1f s (no frame keyed there)\n", g,
                                 frame.startSeconds);
                }
            }
        }
        if (anyKeyedHere && options.snrDb2500) {
            const double error = frame.snrDb2500 - *options.snrDb2500;
            snrErrorSum += error;
            // The worst error keeps its sign. With errors +1.2, -2.5 and +0.8 dB, the worst is
            // -2.5.
            snrErrorWorst = std::abs(error) > std::abs(snrErrorWorst) ? error : snrErrorWorst;
            ++snrFrames;
        }
        for (std::size_t k = 0; k < keyed.size(); ++k) {
            if (std::abs(keyed[k].startSeconds - frame.startSeconds) < 2) {
                for (int d = 0; d < 72; ++d) {
                    // Digit d belongs to group d/3, and d%3 picks hundreds, tens or units. For d =
                    // 4 and a group of 347, the group index is 1 and the tens digit 4 is expected.
                    // A heard digit below 0 means none was written.
                    const int group = keyed[k].groups[std::size_t(d / 3)];
                    const int truth = d % 3 == 0   ? group / 100
                                      : d % 3 == 1 ? group / 10 % 10
                                                   : group % 10;
                    const int heard = frame.digits[std::size_t(d)];
                    heardDigits += heard >= 0 ? 1 : 0;
                    wrongDigits += heard >= 0 && heard != truth ? 1 : 0;
                    const int tens = frame.partialDigits[std::size_t(d / 3 * 3 + 1)];
                    const int ones = frame.partialDigits[std::size_t(d / 3 * 3 + 2)];
                    // Each group's value is scored once, at its units digit, against the group
                    // modulo 100, so the row digit plays no part in it.
                    if (d % 3 == 2 && tens >= 0 && ones >= 0) {
                        ++heardValues;
                        wrongValues +=
                            keyed[k].groups[std::size_t(d / 3)] % 100 != tens * 10 + ones ? 1 : 0;
                    }
                    if (d % 3 == 2 && tens >= 0 && ones >= 0 &&
                        keyed[k].groups[std::size_t(d / 3)] % 100 != tens * 10 + ones) {
                        std::fprintf(stderr, "wrong value %d at %.1f s\n", d / 3,
                                     frame.startSeconds);
                    }
                    if (heard >= 0 && heard != truth) {
                        std::fprintf(stderr, "wrong digit %d at %.1f s: %s\n  %s", d,
                                     frame.startSeconds, keyed[k].line().c_str(),
                                     BeaconLogLines(frame).constData());
                    }
                }
            }
        }
        // Incomplete frames have their digits and values scored above but are counted only as
        // partial, never as right or wrong.
        if (!frame.isComplete()) {
            ++partial;
            return;
        }
        for (std::size_t k = 0; k < keyed.size(); ++k) {
            // The first keyed frame within 2 s decides the outcome. Right needs all 24 values
            // equal to that frame's groups.
            if (std::abs(keyed[k].startSeconds - frame.startSeconds) < 2) {
                bool same = true;
                for (int g = 0; g < 24; ++g) {
                    const int value = frame.digits[std::size_t(g * 3)] * 100 +
                                      frame.digits[std::size_t(g * 3 + 1)] * 10 +
                                      frame.digits[std::size_t(g * 3 + 2)];
                    same = same && value == keyed[k].groups[std::size_t(g)];
                }
                if (same && !found[k]) {
                    found[k] = true;
                    ++right;
                } else {
                    ++wrong;
                    std::fprintf(stderr, "WRONG frame at %.1f s\n", frame.startSeconds);
                }
                return;
            }
        }
        // A complete frame with no keyed frame near its start is wrong.
        ++wrong;
        std::fprintf(stderr, "WRONG frame (none keyed) at %.1f s\n", frame.startSeconds);
    });
    SNDFILE* wav = nullptr;
    if (!wavPath.empty()) {
        SF_INFO info{};
        // The WAV holds 16-bit mono PCM at the bench rate truncated to whole hertz; if it cannot
        // be opened, the run stops with 1 before any audio is made.
        info.samplerate = int(options.rateHz);
        info.channels = 1;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        wav = sf_open(wavPath.c_str(), SFM_WRITE, &info);
        if (wav == nullptr) {
            std::fprintf(stderr, "cannot write %s\n", wavPath.c_str());
            return 1;
        }
    }
    if (!keyedPath.empty()) {
        std::FILE* out = std::fopen(keyedPath.c_str(), "w");
        // One line per keyed frame, in the same form the verbose listing prints.
        for (const SynthFrame& f : keyed) {
            std::fprintf(out, "%s\n", f.line().c_str());
        }
        std::fclose(out);
    }
    std::vector<float> block(4096);
    const std::clock_t start = std::clock();
    double synthSeconds = 0;
    double decodeSeconds = 0;
    for (;;) {
        const std::clock_t s0 = std::clock();
        // The synth fills up to 4096 samples and returns how many; 0 ends the run, so only the
        // filled part is written and decoded.
        const std::size_t count = synth.render(block);
        // clock() measures process CPU time; synthesis and decoding are timed apart so that only
        // the decoder's share is reported.
        synthSeconds += double(std::clock() - s0) / CLOCKS_PER_SEC;
        if (count == 0) {
            break;
        }
        if (wav != nullptr) {
            sf_write_float(wav, block.data(), sf_count_t(count));
        }
        const std::clock_t d0 = std::clock();
        decoder.push(std::span<const float>(block.data(), count));
        decodeSeconds += double(std::clock() - d0) / CLOCKS_PER_SEC;
    }
    // finish() comes after the last block, since frames still pending in the decoder may reach the
    // handler only then.
    decoder.finish();
    if (wav != nullptr) {
        sf_close(wav);
    }
    (void)start;
    (void)synthSeconds;
    const double cpu = decodeSeconds;
    const double noise = synth.noiseSigma();
    if (missingGroups > 0) {
        std::printf("frames keyed without their first %d groups: digits written %ld\n",
                    missingGroups, writtenMisnumbered);
    }
    std::printf("digits heard %ld wrong %ld\n", heardDigits, wrongDigits);
    const long keyedValues = long(keyed.size()) * 24;
    // The percentage is of all keyed values, not of those heard. For example, 10 frames give 240
    // values; with 200 heard and 190 right, that is 79.2%.
    std::printf("values keyed %ld heard %ld right %ld (%.1f%%) wrong %ld\n", keyedValues,
                heardValues, heardValues - wrongValues,
                keyedValues > 0 ? 100.0 * double(heardValues - wrongValues) / double(keyedValues)
                                : 0.0,
                wrongValues);
    if (snrFrames > 0) {
        std::printf("snr error mean %+.2f dB worst %+.2f dB over %d frames\n",
                    snrErrorSum / snrFrames, snrErrorWorst, snrFrames);
    }
    // The in-band noise scales the per-sample variance to a 2500 Hz band out of rateHz/2. For
    // example, sigma 0.01 at 8000 Hz gives 1e-4 × 2500 / 4000 = 6.25e-5, or -42.0 dBFS; with no
    // noise, -999 is printed.
    std::printf("frames %zu right %d wrong %d partial %d  (%.1f%%)  noise sigma %.5f  in-band "
                "noise %.1f dBFS  audio %.0f s  decode cpu %.2f s\n",
                keyed.size(), right, wrong, partial,
                keyed.empty() ? 0.0 : 100.0 * right / double(keyed.size()), noise,
                noise > 0 ? 10 * std::log10(noise * noise * 2500 / (options.rateHz / 2)) : -999.0,
                synth.durationSeconds(), cpu);
    return 0;
}
