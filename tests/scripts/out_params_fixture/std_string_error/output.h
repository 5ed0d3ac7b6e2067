/*
 * Declares a commit that returns bool and takes a string pointer for errors.
 */
#pragma once

#include <string>

bool commit_output(int fd, std::string* error);
