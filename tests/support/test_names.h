#pragma once
// Readable names for parameterised cases: gtest accepts only letters, digits and '_'.
#include <cctype>
#include <cstddef>
#include <string>

inline std::string testNameFrom(std::string text) {
  for (char& ch : text) {
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  }
  return text;
}

// For cases named by their input text: the index keeps names unique, the text (cut short, every
// byte that is not an ASCII letter or digit turned into '_') keeps them readable.
inline std::string testNameFrom(std::size_t index, const char* text) {
  return "c" + std::to_string(index) + "_" + testNameFrom(std::string(text).substr(0, 32));
}
