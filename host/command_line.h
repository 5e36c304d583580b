#pragma once
#include <string>
#include <vector>

// The arguments after the program name as UTF-8; one that is not valid UTF-8 becomes empty.
std::vector<std::string> commandLineArgumentsUtf8(int argc, const char* const* argv);
