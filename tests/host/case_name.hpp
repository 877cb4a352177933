#pragma once
// Names a parameterized test's case after its printed form (its PrintTo), so
// that a failing case reads as what it tried. The index goes first: printed
// forms may share their letters.
#include <gtest/gtest.h>

#include <string>

namespace host_test {

struct CaseName {
  template <class Info>
  std::string operator()(const Info& info) const {
    std::string name = std::to_string(info.index);
    bool gap = true;
    for (char c : testing::PrintToString(info.param)) {
      bool word = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
      if (word && gap) name += '_';
      if (word) name += c;
      gap = !word;
      if (name.size() >= 64) break;
    }
    return name;
  }
};

}  // namespace host_test
