/*
 * Declares a parser that returns bool and takes a string pointer for reasons.
 */
#pragma once

#include <string>
#include <vector>

bool parse_header(const std::vector<unsigned char> &bytes,
                  std::string *why_not_read);
