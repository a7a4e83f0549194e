#pragma once

#include <cstddef>
#include <memory>

// Room for `count` items, left uninitialised, inside the object while count <= N: the signals
// take their temporaries once a window, by the million and on every thread, and the heap of
// some systems serves threads one at a time.
template <typename T, size_t N>
class ScratchBuffer {
public:
    explicit ScratchBuffer(size_t count) : heap_(count > N ? std::make_unique_for_overwrite<T[]>(count) : nullptr) {}
    ScratchBuffer(const ScratchBuffer&) = delete;
    ScratchBuffer& operator=(const ScratchBuffer&) = delete;

    T* get() { return heap_ ? heap_.get() : inline_; }
    T& operator[](size_t i) { return get()[i]; }

private:
    std::unique_ptr<T[]> heap_;
    T inline_[N];
};
