// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// While it lives (and when active), what is written to standard error goes nowhere: the
// MP3 decoder under libsndfile prints its own lines about damaged frames there, beside the
// one reason Kelvory gives.
class QuietStandardError {
public:
    explicit QuietStandardError(bool active);
    ~QuietStandardError();
    QuietStandardError(const QuietStandardError&) = delete;
    QuietStandardError& operator=(const QuietStandardError&) = delete;

private:
    int saved = -1;
};
