// Reference counting for the objects the layer hands out, and a holder of one reference.
#pragma once

#include "platform/d3d9/D3D9.h"

#include <utility>

namespace d3d9 {

// An interface implementation that starts with one reference, the creator's.
template <class Interface> class RefCounted : public Interface {
public:
    ULONG AddRef() override { return ++references_; }
    ULONG Release() override {
        ULONG left = --references_;
        if (left == 0) delete this;
        return left;
    }

private:
    ULONG references_ = 1;
};

// Holds one reference to an object, or none.
template <class T> class ComPtr {
public:
    ComPtr() = default;
    // Takes over the reference the caller holds.
    static ComPtr Adopt(T* object) {
        ComPtr p;
        p.object_ = object;
        return p;
    }
    // Adds a reference of its own.
    static ComPtr Share(T* object) {
        if (object) object->AddRef();
        return Adopt(object);
    }
    ComPtr(const ComPtr& other) : object_(other.object_) {
        if (object_) object_->AddRef();
    }
    ComPtr(ComPtr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    ComPtr& operator=(ComPtr other) noexcept {
        std::swap(object_, other.object_);
        return *this;
    }
    ~ComPtr() {
        if (object_) object_->Release();
    }

    T* get() const { return object_; }
    T* operator->() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }
    // Hands the reference to the caller.
    T* Detach() { return std::exchange(object_, nullptr); }

private:
    T* object_ = nullptr;
};

} // namespace d3d9
