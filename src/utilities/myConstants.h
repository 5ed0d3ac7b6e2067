#pragma once

// Extension lists of the file kinds: lower-case, each with its leading dot,
// in the order the kind predicates compare them.

#include <array>
#include <string_view>

inline constexpr std::array<std::string_view, 3> web_extensions = {".htm", ".html", ".swf"};

inline constexpr std::array<std::string_view, 9> text_extensions = {
    ".txt", ".log", ".ini", ".bat", ".c", ".pas", ".inf", ".rtf", ".cpp"};

inline constexpr std::array<std::string_view, 4> sound_extensions = {".wav", ".mp3", ".cda",
                                                                     ".mid"};

inline constexpr std::array<std::string_view, 12> multimedia_extensions = {
    ".wmv", ".mpeg", ".mpe", ".mpg", ".asf", ".mov", ".avi", ".mpa", ".wav", ".mp3", ".cda",
    ".mid"};

inline constexpr std::array<std::string_view, 10> image_extensions = {
    ".jpe", ".jpg", ".jpeg", ".bmp", ".wmf", ".emf", ".ico", ".gif", ".cur", ".ani"};

inline constexpr std::array<std::string_view, 8> picture_extensions = {
    ".jpe", ".jpg", ".jpeg", ".bmp", ".wmf", ".emf", ".ico", ".gif"};
