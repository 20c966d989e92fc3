/*
 * Scales a part's own fraction into a range of its parent and passes the result up, so nested
 * parts chain through SetProgress. Range changes alone keep the last value; SetRangeEnd also
 * restarts it at 0. Step boundaries are built by AddStep, then NormalizeSteps, before SetStep or
 * NextStep picks one as the range.
 */
#include "MvTools/MvProgress.h"

#include "MvSystem/MvSystem.h"

void MvProgress::Notify(int64_t, int64_t, int64_t) {}

void MvSubProgress::SetProgress(double x)
{
    mValue = x;
    if (mParent)
        mParent->SetProgress(GetMappedValue());
}

void MvSubProgress::Notify(int64_t a, int64_t b, int64_t c)
{
    if (mParent)
        mParent->Notify(a, b, c);
}

void MvSubProgress::AnimateTo(double x, int milliseconds)
{
    if (x <= mValue)
        return;
    if (milliseconds > 49) {
        const double from = mValue;
        const uint32_t start = GetClock();
        uint32_t elapsed = 0;
        do {
            SleepMs(50);
            elapsed = GetElapsedClock(start);
            double e = double(elapsed) / double(milliseconds);
            e = e < 0.0 ? 0.0 : (e > 1.0 ? 1.0 : e);
            // Going from 0.2 to 0.8 over 200 ms, a wake-up at 50 ms gives e = 0.25 and reports
            // 0.35.
            SetProgress((1.0 - e) * from + e * x);
        } while (elapsed < uint32_t(milliseconds));
    }
    SetProgress(x);
}

double MvSubProgress::GetMappedValue() const { return mStart + (mEnd - mStart) * mValue; }

void MvSubProgress::SetRange(double start, double end)
{
    mStart = start;
    mEnd = end;
}

void MvSubProgress::GetRange(double* start, double* end) const
{
    if (start)
        *start = mStart;
    if (end)
        *end = mEnd;
}

void MvSubProgress::SetRangeEnd(double newEnd)
{
    // The last value (not mapped), clamped into the interval between start and end.
    double b = mValue;
    // A part that ended at value 1 in range 0..0.3 is clamped to 0.3, where the next part starts.
    if (mStart > b && b < mEnd)
        b = mStart < mEnd ? mStart : mEnd;
    else if (mStart < b && b > mEnd)
        b = mStart > mEnd ? mStart : mEnd;
    mStart = b;
    mEnd = newEnd;
    SetProgress(0.0);
}

void MvSubProgress::ClearSteps() { mSteps.RemoveAll(); }

void MvSubProgress::AddStep(double weight)
{
    if (mSteps.IsEmpty())
        mSteps.Append(0.0);
    mSteps.Append(weight);
}

void MvSubProgress::NormalizeSteps()
{
    const int count = mSteps.GetSize();
    if (count < 2)
        return;
    double* steps = mSteps.GetData();
    // Weights 1 and 3 are stored as 0, 1, 3, summed to 0, 1, 4 and divided to 0, 0.25, 1.
    for (int i = 1; i < count; ++i)
        steps[i] += steps[i - 1];
    const double total = steps[count - 1];
    if (total == 0.0)
        return;  // weights adding up to 0 give no boundaries; the running sums stay
    for (int i = 0; i < count; ++i)
        steps[i] /= total;
}

void MvSubProgress::SetStep(int i)
{
    mStep = i;
    if (i + 1 < mSteps.GetSize())
        SetRange(mSteps[i], mSteps[i + 1]);
}

void MvSubProgress::NextStep()
{
    ++mStep;
    // Past the last step, or with no steps, the range collapses to 1..1, so any value maps to 1.
    if (mStep >= mSteps.GetSize() - 1)
        SetRange(1.0, 1.0);
    else
        SetRange(mSteps[mStep], mSteps[mStep + 1]);
}

int MvSubProgress::GetStepCount() const { return mSteps.GetSize() - 1; }
