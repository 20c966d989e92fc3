#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "MvCore/MvError.h"

// An array of elements kept in fixed-size blocks, so elements never move while the array
// grows. Element i lives in block i / blockSize; block size 0 keeps one block of exactly
// the count. Elements are default-constructed when their block is made.
template <class T>
class MvBlockArray {
public:
    // The place a negative index reports, as error logs and their readers know it.
    static constexpr const char* kSourceFile = "Source/MvData/MvBlockArray";
    static constexpr int kWriteLine = 160;
    static constexpr int kReadLine = 171;

    explicit MvBlockArray(int32_t blockSize) : mBlockSize(blockSize) {}

    int32_t GetCount() const { return mCount; }

    // Grows to i + 1 elements when needed; a negative i is MvErr::IndexError.
    T& At(int32_t i)
    {
        if (i < 0)
            MV_RAISE_AT(IndexError, "IndexError", kSourceFile, kWriteLine);
        if (i >= mCount) {
            SetSize(i + 1);
            mCount = i + 1;
        }
        return Element(i);
    }
    // Elements at or past the count read as one shared default element.
    const T& AtConst(int32_t i) const
    {
        if (i < 0)
            MV_RAISE_AT(IndexError, "IndexError", kSourceFile, kReadLine);
        if (i >= mCount)
            return Empty();
        return const_cast<MvBlockArray*>(this)->Element(i);
    }
    // Makes room for n elements (the count is left to the caller, as blocks are whole).
    void SetSize(int32_t n)
    {
        if (mBlockSize <= 0) {
            if (mBlocks.empty())
                mBlocks.emplace_back(std::make_unique<std::vector<T>>());
            mBlocks[0]->resize(size_t(n));
            return;
        }
        const size_t blocks = (size_t(n) + size_t(mBlockSize) - 1) / size_t(mBlockSize);
        while (mBlocks.size() < blocks)
            mBlocks.emplace_back(std::make_unique<std::vector<T>>(size_t(mBlockSize)));
        while (mBlocks.size() > blocks)
            mBlocks.pop_back();
        if (mCount > n)
            mCount = n;
    }
    void SetCount(int32_t n)
    {
        SetSize(n);
        mCount = n;
    }
    void RemoveAll()
    {
        mBlocks.clear();
        mCount = 0;
    }

private:
    T& Element(int32_t i)
    {
        if (mBlockSize <= 0)
            return (*mBlocks[0])[size_t(i)];
        return (*mBlocks[size_t(i / mBlockSize)])[size_t(i % mBlockSize)];
    }
    static const T& Empty()
    {
        static const T empty{};
        return empty;
    }

    int32_t mCount = 0;
    int32_t mBlockSize;
    std::vector<std::unique_ptr<std::vector<T>>> mBlocks;
};
