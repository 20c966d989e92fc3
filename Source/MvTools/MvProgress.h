#pragma once

#include <cstdint>

#include "MvCore/MvDefs.h"
#include "MvData/MvArray.h"

// A progress sink. Long operations report the fraction of their work done, normally
// 0..1; the sink at the top of a chain belongs to the host that started the work and
// decides what a report does on which thread.
class MV_EXPORT MvProgress {
public:
    virtual ~MvProgress() = default;
    virtual void SetProgress(double fraction) = 0;
    // A notification hook for the host's sink; the base ignores it.
    virtual void Notify(int64_t a, int64_t b, int64_t c);
};

// The state of a progress that reports into a parent: its last value and the parent
// range [start, end] that values 0..1 map onto, plus optional step boundaries.
class MV_EXPORT MvProgressEx : public MvProgress {
protected:
    MvProgressEx(MvProgress* parent, double start, double end) : mParent(parent), mStart(start), mEnd(end) {}

    double mValue = 0.0;     // last fraction given to SetProgress
    MvProgress* mParent;     // not owned, may be null
    double mStart;           // parent position of value 0
    double mEnd;             // parent position of value 1
    MvArray<double> mSteps;  // step boundaries once normalised: 0 .. 1
};

// Maps the 0..1 progress of a part of the work onto a sub-range of its parent's
// progress, so nested computations report one continuous progress. Lives on its user's
// stack for one computation and is used by one thread at a time.
//
// Consecutive parts: construct with (parent, 0, 1), announce each part with
// SetRangeEnd(fraction of the whole reached at its end) and report the part as 0..1.
class MV_EXPORT MvSubProgress : public MvProgressEx {
public:
    MvSubProgress(MvProgress* parent, double start, double end) : MvProgressEx(parent, start, end) {}
    ~MvSubProgress() override = default;

    // Stores the value and reports GetMappedValue to the parent.
    void SetProgress(double x) override;
    void Notify(int64_t a, int64_t b, int64_t c) override;  // passed on to the parent
    // Moves forward to x over about milliseconds, reporting every 50 ms (which sleeps the
    // calling thread); a target not above the current value does nothing.
    virtual void AnimateTo(double x, int milliseconds);
    virtual double GetMappedValue() const;  // start + (end - start) * value
    virtual void SetRange(double start, double end);  // reports nothing
    virtual void GetRange(double* start, double* end) const;
    // Starts the next part: the new start is the last value clamped into the current
    // range, the new end is newEnd; the parent is told the new start.
    virtual void SetRangeEnd(double newEnd);
    virtual void ClearSteps();
    // Appends a step weight (a leading 0 comes first into an empty list).
    virtual void AddStep(double weight);
    // Turns the weights into boundaries rising from 0 to 1: step i covers
    // steps[i]..steps[i + 1].
    virtual void NormalizeSteps();
    // MvErr::IndexError from the step list for indexes outside it.
    virtual void SetStep(int i);
    virtual void NextStep();
    virtual int GetStepCount() const;  // list entries - 1 (-1 for an empty list)

    int GetStep() const { return mStep; }
    double GetValue() const { return mValue; }

private:
    int32_t mStep = 0;
};
