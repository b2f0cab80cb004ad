// The argument list of a formatted message: one pointer per argument (a text for A, a
// 16-bit integer for B, D and H, a 32-bit integer for L). Argument n is the n-th pointer;
// it is missing when the list is shorter or a null pointer occurs at or before it.
// MsgArgs only views the pointers: take it as a parameter, never keep it beyond the call.
#pragma once
#include <cstddef>
#include <initializer_list>
#include <span>

namespace tk {

class MsgArgs {
  public:
    MsgArgs() = default;
    MsgArgs(std::initializer_list<const void*> list) : items_(list.begin(), list.size()) {}
    MsgArgs(std::span<const void* const> items) : items_(items) {}

    // Argument n (counting from 1), or null when it is missing.
    const void* at(int n) const {
        if (n < 1 || static_cast<std::size_t>(n) > items_.size()) return nullptr;
        for (int i = 0; i < n; ++i)
            if (items_[static_cast<std::size_t>(i)] == nullptr) return nullptr;
        return items_[static_cast<std::size_t>(n - 1)];
    }

  private:
    std::span<const void* const> items_;
};

}  // namespace tk
