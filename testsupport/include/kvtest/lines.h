// A program's output or a report taken apart into its lines, without their
// line ends.
#pragma once

#include <sstream>
#include <string>
#include <vector>

namespace kvtest {

inline std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

} // namespace kvtest
