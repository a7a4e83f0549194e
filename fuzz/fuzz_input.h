#pragma once

#include <cstddef>
#include <cstdint>

// Reads a fuzz input front to back; past its end every byte reads as 0.
class FuzzInput {
public:
    FuzzInput(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    // The next bytes as an unsigned number, low byte first.
    uint32_t Take(size_t bytes)
    {
        uint32_t value = 0;
        for (size_t i = 0; i < bytes; ++i)
            value |= uint32_t{Next()} << (8 * i);
        return value;
    }
    const uint8_t* Rest() const { return data_ + used_; }
    size_t RestSize() const { return size_ - used_; }

private:
    uint8_t Next() { return used_ < size_ ? data_[used_++] : 0; }

    const uint8_t* data_;
    size_t size_;
    size_t used_ = 0;
};

// A broken property ends the run as a crash, which the fuzzer keeps.
inline void Fail()
{
    __builtin_trap();
}
