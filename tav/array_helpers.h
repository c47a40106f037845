#pragma once

// Generic operations on dynamic arrays (std::vector). Stateless: every operation is a static
// function that takes the array, by const reference to read it and by reference to change it.
// Indexes are not checked; callers pass indexes inside the array.

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace tav {

template <typename T> class TArrayUtils {
public:
    using TArray = std::vector<T>;
    using TArrayIndexCallback = std::function<T(std::int32_t Index)>;
    using TArrayEachCallbackConst = std::function<void(T Value)>;
    using TArrayEachCallback = std::function<void(T& Value)>;
    // True when A belongs after B.
    using TArrayDualCallback = std::function<bool(const T& A, const T& B)>;

    static TArray Build(std::int32_t Length, const TArrayIndexCallback& Callback)
    {
        TArray result;
        result.reserve(Length > 0 ? static_cast<std::size_t>(Length) : 0);
        for (std::int32_t i = 0; i < Length; ++i)
            result.push_back(Callback(i));
        return result;
    }

    static bool Contains(const T& x, const TArray& Values) { return GetIndex(x, Values) != -1; }

    static bool CheckEquality(const TArray& First, const TArray& Second)
    {
        if (First.size() != Second.size())
            return false;
        for (std::size_t i = 0; i < First.size(); ++i)
            if (!(First[i] == Second[i]))
                return false;
        return true;
    }

    static std::int32_t GetIndex(const T& x, const TArray& Values)
    {
        for (std::size_t i = 0; i < Values.size(); ++i)
            if (Values[i] == x)
                return static_cast<std::int32_t>(i);
        return -1;
    }

    static void ForEach(const TArray& Values, const TArrayEachCallbackConst& Callback)
    {
        for (const T& value : Values)
            Callback(value);
    }

    // The length is taken once, so a callback that grows the array does not extend the visit.
    static void ForEach(TArray& Values, const TArrayEachCallback& Callback)
    {
        const std::size_t count = Values.size();
        for (std::size_t i = 0; i < count; ++i)
            Callback(Values[i]);
    }

    // In-place quicksort over an explicit stack; not stable.
    static void Sort(TArray& Values, const TArrayDualCallback& Callback)
    {
        const std::int32_t count = Count(Values);
        if (count < 2)
            return;
        std::vector<std::pair<std::int32_t, std::int32_t>> stack;
        stack.reserve(static_cast<std::size_t>(count) * 2);
        stack.emplace_back(0, count - 1);
        while (!stack.empty()) {
            const auto [lo, hi] = stack.back();
            stack.pop_back();
            const T pivot = Values[(lo + hi) / 2];
            std::int32_t j = lo;
            std::int32_t k = hi;
            while (j <= k) {
                // Bounded: a callback that answers true for equal items would run past the range.
                while (j <= hi && Callback(pivot, Values[j]))
                    ++j;
                while (k >= lo && Callback(Values[k], pivot))
                    --k;
                if (j <= k) {
                    std::swap(Values[j], Values[k]);
                    ++j;
                    --k;
                }
            }
            // Only such a callback can leave a part as large as the range; that range is
            // finished by insertion, which needs nothing of the callback to end.
            if ((lo < k && k >= hi) || (j < hi && j <= lo)) {
                InsertionSort(Values, lo, hi, Callback);
                continue;
            }
            if (lo < k)
                stack.emplace_back(lo, k);
            if (j < hi)
                stack.emplace_back(j, hi);
        }
    }

    static void Move(TArray& Values, std::int32_t Source, std::int32_t Destination)
    {
        if (Source == Destination)
            return;
        T moved = std::move(Values[Source]);
        if (Source < Destination) {
            for (std::int32_t i = Source; i < Destination; ++i)
                Values[i] = std::move(Values[i + 1]);
        } else {
            for (std::int32_t i = Source; i > Destination; --i)
                Values[i] = std::move(Values[i - 1]);
        }
        Values[Destination] = std::move(moved);
    }

    static void Switch(TArray& Values, std::int32_t Source, std::int32_t Destination)
    {
        std::swap(Values[Source], Values[Destination]);
    }

    static std::int32_t AddValue(TArray& Values)
    {
        Values.emplace_back();
        return Count(Values) - 1;
    }

    static std::int32_t AddValue(const T& x, TArray& Values)
    {
        Values.push_back(x);
        return Count(Values) - 1;
    }

    static void AddValues(const TArray& Values, TArray& Destination)
    {
        // Copy first: Values may be Destination itself.
        const TArray source = Values;
        Destination.insert(Destination.end(), source.begin(), source.end());
    }

    static TArray Concat(const TArray& Primary, const TArray& Secondary)
    {
        TArray result = Primary;
        result.insert(result.end(), Secondary.begin(), Secondary.end());
        return result;
    }

    // Opens a slot at Index; the slot keeps its old value (present twice) until overwritten.
    static void Insert(std::int32_t Index, TArray& Values)
    {
        const std::int32_t count = Count(Values);
        Values.emplace_back();
        for (std::int32_t i = count; i > Index; --i)
            Values[i] = Values[i - 1];
    }

    static void Insert(std::int32_t Index, const T& x, TArray& Values)
    {
        const T value = x; // x may live inside Values
        Insert(Index, Values);
        Values[Index] = value;
    }

    static void Delete(std::int32_t Index, TArray& Values)
    {
        if (Index == -1)
            return;
        Values.erase(Values.begin() + Index);
    }

    static void DeleteElement(const T& Element, TArray& Values)
    {
        Delete(GetIndex(Element, Values), Values);
    }

    static void SetLength(std::int32_t Length, TArray& Values)
    {
        Values.resize(Length > 0 ? static_cast<std::size_t>(Length) : 0);
    }

    static std::int32_t Count(const TArray& Values)
    {
        return static_cast<std::int32_t>(Values.size());
    }

private:
    static void InsertionSort(TArray& Values, std::int32_t lo, std::int32_t hi,
                              const TArrayDualCallback& Callback)
    {
        for (std::int32_t i = lo + 1; i <= hi; ++i) {
            T value = std::move(Values[i]);
            std::int32_t m = i;
            for (; m > lo && Callback(Values[m - 1], value); --m)
                Values[m] = std::move(Values[m - 1]);
            Values[m] = std::move(value);
        }
    }
};

} // namespace tav
