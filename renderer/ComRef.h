// An owned reference to a reference-counted platform object: released when it goes.
#pragma once

#include <utility>

template <typename T> class TComRef {
public:
    TComRef() = default;
    explicit TComRef(T* object) : object_(object) {}
    TComRef(TComRef&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    TComRef& operator=(TComRef&& other) noexcept {
        if (this != &other) {
            Reset();
            object_ = std::exchange(other.object_, nullptr);
        }
        return *this;
    }
    TComRef(const TComRef&) = delete;
    TComRef& operator=(const TComRef&) = delete;
    ~TComRef() { Reset(); }

    void Reset() {
        if (object_) std::exchange(object_, nullptr)->Release();
    }
    // The slot that a creating call fills; the old reference is released first.
    T** Put() {
        Reset();
        return &object_;
    }
    T* Get() const { return object_; }
    T* operator->() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }

private:
    T* object_ = nullptr;
};
