// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <functional>
#include <utility>
#include <vector>

// One load at a time. While a log is read, its progress dialog takes events so that its
// Cancel button works; an event that would start another load, show a frame or reload
// then waits, and runs once the load has ended.
class LoadGate {
public:
    // Whether a load runs, from its first step to the end of FinishLoad.
    bool Running() const { return loadDepth > 0; }

    // Runs work now, or, while a log is being read, after the load ends. Work waiting under
    // the same key runs once: handlers read the window's present state when they run.
    void Run(const QString& key, std::function<void()> work);

    // Marks a load from its start to its end; what waited runs when the outermost ends.
    class Load {
    public:
        explicit Load(LoadGate& loadGate) : gate(loadGate) { ++gate.loadDepth; }
        ~Load();
        Load(const Load&) = delete;
        Load& operator=(const Load&) = delete;

    private:
        LoadGate& gate;
    };

    // Marks the reading of the log, while events are taken.
    class Reading {
    public:
        explicit Reading(LoadGate& loadGate) : gate(loadGate) { gate.reading = true; }
        ~Reading() { gate.reading = false; }
        Reading(const Reading&) = delete;
        Reading& operator=(const Reading&) = delete;

    private:
        LoadGate& gate;
    };

private:
    int loadDepth = 0;
    bool reading = false;
    std::vector<std::pair<QString, std::function<void()>>> waiting;
};
