#pragma once
// Base64 of RFC 4648 ("+", "/", "=" padding), without line breaks.

#include <cstddef>
#include <string>
#include <string_view>

// Writes ((Size + 2) / 3) * 4 characters and returns their number.
std::size_t Base64EncodeBuffer(const void *Input, void *Output, std::size_t Size);
std::string Base64EncodeString(std::string_view Input);
// Decodes Size / 4 whole groups of four characters (a trailing part group is
// ignored; padding may stand inside the text) and returns the bytes written,
// at most (Size / 4) * 3. Characters outside the alphabet count as 0.
std::size_t Base64DecodeBuffer(const void *Input, void *Output, std::size_t Size);
std::string Base64DecodeString(std::string_view Input);
