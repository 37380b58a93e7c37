// The floor for in-process scoring: reads a case file, each input's six
// numbers once, and locates them with all fourteen implementations, keeping
// an answer byte a run.
// Usage: read_once CASES
#include <cstdint>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "locator/locator.h"

int main(int argc, char* argv[]) {
  if (argc != 2) return 2;
  std::ifstream file(argv[1]);
  std::vector<std::uint8_t> answers;
  std::string line;
  std::istringstream in;
  while (std::getline(file, line)) {
    in.clear();
    in.str(line.substr(0, line.find(" => ")));
    const locate_point::LocateInput input = locate_point::ReadLocateInput(in);
    for (std::int32_t impl = 0; impl < locate_point::ImplCount; ++impl) {
      const auto position = locate_point::Locate(impl, input);
      answers.push_back(position ? static_cast<std::uint8_t>(*position) : 0xff);
    }
  }
  std::cout << answers.size() << '\n';
}
