#pragma once

#include <chrono>
#include <cstdio>
#include <string>

// The progress line on standard error: done of all, rate and time left,
// redrawn a few times a second and erased at the end. Only when standard
// error is a terminal, so that logs and pipelines stay clean.
class Fortschritt
{
public:
    // einheit names what is counted ("steps", "runs").
    Fortschritt(double gesamt, const char *einheit);
    ~Fortschritt() { beenden(); }
    Fortschritt(const Fortschritt &) = delete;
    Fortschritt &operator=(const Fortschritt &) = delete;

    bool aktiv() const { return aktiv_; }
    // Cheap when called often: redraws at most four times a second.
    void melden(double erledigt);
    void beenden();

private:
    using Uhr = std::chrono::steady_clock;
    bool aktiv_;
    double gesamt;
    const char *einheit;
    Uhr::time_point beginn, zuletzt;
    bool gezeigt = false;
};
