#pragma once

#include <string>

// Pieces of the result-value texts shared by several classes.
namespace results {

// Plain decimal.
std::string Number(int n);
// "L" and the phase number.
std::string Phase(int n);
// Statistics label of a group of values: 0 mean (no text), 1 "Min", 2 "Max".
std::string Statistics(int group);
// Power values come in fours: L1, L2, L3, total.
std::string PowerComponent(int idx);

}  // namespace results
