// SPDX-License-Identifier: GPL-3.0-or-later
// A plain C++ program that answers its version, linked to the C++ library
// alone: what starting any such program costs.
#include <iostream>

int main() {
  std::cout << "plain 1.0.0\n";
  return std::cout.good() ? 0 : 1;
}
