#pragma once
// What a DOS service gives back: its value, or the error DOS reports with
// the carry flag set. The dispatcher turns it into registers in one place.

#include <utility>

#include "pc/dos/dos_error.h"

namespace pc {

// The value of a service that only succeeds or fails.
struct Done {};
inline constexpr Done done{};

template <typename T = Done>
class [[nodiscard]] DosResult {
  public:
    DosResult(T value) : value_(std::move(value)) {}  // NOLINT: a value is a success
    // DosError::none stands for success; it fits only results without a value.
    DosResult(DosError error) : error_(error) {}  // NOLINT: an error is a failure

    bool ok() const { return error_ == DosError::none; }
    DosError error() const { return error_; }
    const T& value() const { return value_; }

  private:
    T value_{};
    DosError error_ = DosError::none;
};

}  // namespace pc
