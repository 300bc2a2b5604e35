// Values a window keeps for the whole run of the program (the part, grade,
// class or subject it showed last, a setting chosen in it): they outlive the
// window, so a window opened again starts from them, and they go back to
// their start values with the rest of the run state (globals::
// resetToProgramLoad, between tests).
//
//   namespace { kit::RunLong<int> gScreenChoice{1}; }   // 1 at program start
//   gScreenChoice = ComboBox8->currentIndex();
//   kit::selectItem(ComboBox8, gScreenChoice);
//
// Define them at namespace scope in the window's source file: each one
// registers its own reset when it is constructed.
#pragma once

#include "common/globals.h"

#include <utility>

namespace kit {

template <class T>
class RunLong {
public:
    explicit RunLong(T start) : start_(start), value_(std::move(start))
    {
        globals::addResetHook([this] { value_ = start_; });
    }
    RunLong(const RunLong&) = delete;
    RunLong& operator=(const RunLong&) = delete;

    RunLong& operator=(T value)
    {
        value_ = std::move(value);
        return *this;
    }
    operator const T&() const { return value_; }
    const T& get() const { return value_; }
    T& get() { return value_; }
    T* operator->() { return &value_; }
    const T* operator->() const { return &value_; }

private:
    const T start_;
    T value_;
};

}  // namespace kit
