#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <initializer_list>

#include <gtest/gtest.h>

#include "MvTestSupport.h"

#include "MvMath/MvMatrix.h"
#include "MvMath/MvVector.h"
#include "Mvio/MvStream.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define MV_TEST_ALLOCATION_HOOKS 1
extern "C" int __sanitizer_install_malloc_and_free_hooks(
    void (*mallocHook)(const volatile void*, size_t), void (*freeHook)(const volatile void*));
#endif

// Counts heap allocations (malloc and operator new) of the process, through the
// sanitizer runtime's hooks; unavailable in a build without sanitizers.
class MvAllocationCount {
public:
    static bool Available()
    {
#if defined(MV_TEST_ALLOCATION_HOOKS)
        static const bool installed = __sanitizer_install_malloc_and_free_hooks(&OnMalloc, &OnFree) != 0;
        return installed;
#else
        return false;
#endif
    }
    static long Now() { return Counter().load(std::memory_order_relaxed); }

private:
    static std::atomic<long>& Counter()
    {
        static std::atomic<long> count{0};
        return count;
    }
    static void OnMalloc(const volatile void*, size_t) { Counter().fetch_add(1, std::memory_order_relaxed); }
    static void OnFree(const volatile void*) {}
};

// A plain (non-buffer) stream over a text that records every Write call separately.
class MvRecordingStream : public MvStreamImplemented {
public:
    explicit MvRecordingStream(std::string text = std::string()) : mText(std::move(text)) {}

    void Read(void* dest, int64_t count, int64_t* got = nullptr) override
    {
        const int64_t n = std::min<int64_t>(count, int64_t(mText.size()) - mPosition);
        if (dest && n > 0)
            std::memcpy(dest, mText.data() + mPosition, size_t(n));
        mPosition += std::max<int64_t>(n, 0);
        if (got)
            *got = std::max<int64_t>(n, 0);
    }
    void Write(const void* src, int64_t count, int64_t* written = nullptr) override
    {
        mWrites.emplace_back(static_cast<const char*>(src), size_t(count));
        if (written)
            *written = count;
    }
    void Seek(int64_t offset, int origin) override
    {
        const int64_t size = int64_t(mText.size());
        mPosition = origin == kFromStart ? offset : origin == kFromEnd ? size - offset : mPosition + offset;
    }
    int64_t Tell() override { return mPosition; }

    std::string Written() const
    {
        std::string all;
        for (const std::string& w : mWrites)
            all += w;
        return all;
    }

    std::vector<std::string> mWrites;

private:
    std::string mText;
    int64_t mPosition = 0;
};

// A vector-like object that is not an MvVector: value i is start + i * step.
class MvRampVector : public MvVectorData {
public:
    MvRampVector(int dim, int type, double start, double step) :
        mDim(dim), mType(type), mStart(start), mStep(step)
    {
    }
    MvRampVector& Assign(const MvVectorData& src) override
    {
        mDim = src.GetDim();
        mType = src.GetColorType();
        return *this;
    }
    int GetDim() const override { return mDim; }
    void SetDim(int n) override { mDim = n; }
    double GetValue(int i) const override { return mStart + i * mStep; }
    double& GetValueRef(int) override { return mScratch; }
    int GetColorType() const override { return mType; }
    void SetColorType(int type) override { mType = type; }

private:
    int mDim;
    int mType;
    double mStart;
    double mStep;
    double mScratch = 0.0;
};

// A vector of the listed values.
inline MvVector MakeVector(std::initializer_list<double> values, int type = 0)
{
    return MvVector(int(values.size()), type, values.begin());
}

// A rows x cols matrix of the listed values, row by row.
inline MvMatrix MakeMatrix(int rows, int cols, const std::vector<double>& values, int type = 0)
{
    MvMatrix m(rows, cols, type);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            m.GetValueRef(r, c) = values.at(size_t(r * cols + c));
    return m;
}

// A matrix of the listed columns, as many rows as the first column has values.
inline MvMatrix ColumnMatrix(const std::vector<std::vector<double>>& columns, int type = 0)
{
    MvMatrix m(int(columns.at(0).size()), int(columns.size()), type);
    for (size_t j = 0; j < columns.size(); ++j)
        for (size_t r = 0; r < columns[j].size(); ++r)
            m.GetValueRef(int(r), int(j)) = columns[j][r];
    return m;
}

// A rows-row matrix of the listed columns (there may be none); rows a column leaves out stay 0.
inline MvMatrix ColumnMatrix(
    int rows, std::initializer_list<std::initializer_list<double>> columns, int type = 0)
{
    MvMatrix m(rows, int(columns.size()), type);
    int j = 0;
    for (const auto& column : columns) {
        int i = 0;
        for (const double v : column)
            m.GetValueRef(i++, j) = v;
        ++j;
    }
    return m;
}

// A rows x cols matrix of values drawn evenly from [-limit, limit].
inline MvMatrix RandomMatrix(int rows, int cols, unsigned seed, double limit)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> pick(-limit, limit);
    MvMatrix m(rows, cols);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            m.GetValueRef(r, c) = pick(random);
    return m;
}

// The values of a vector, for comparisons with EXPECT_EQ.
inline std::vector<double> ValuesOf(const MvVector& v)
{
    std::vector<double> out;
    for (int i = 0; i < v.GetDim(); ++i)
        out.push_back(v[i]);
    return out;
}

// Bitwise equality of doubles (tells -0.0 from 0.0 and compares NaNs).
inline bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }
