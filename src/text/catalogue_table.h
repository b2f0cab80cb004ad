// The compiled-in catalogue entries (language "EN").
#pragma once
#include <cstddef>
#include <span>

namespace tk {

constexpr std::size_t MSG_HEADER_LENGTH = 12;
constexpr std::size_t MSG_KEY_LENGTH = 5;

std::span<const char* const> catalogue_entries();

}  // namespace tk
