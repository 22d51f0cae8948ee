#pragma once

// The three ways a coin or diamond amount is shown.

#include <string>

namespace parvanta {

// Plain decimal digits, no grouping: 15000. Balance labels of the menu bar
// and the store.
std::string formatFull(int amount);

// Groups of three digits separated by one blank, at least two digits:
// 1234567 -> "1 234 567", 5 -> "05", 0 -> "00", -2500 -> "-2 500". Shop
// price labels.
std::string formatGrouped(int amount);

// The self-updating coin label: grouped, except that 0 reads "0".
std::string formatBalanceLabel(int amount);

// The unit an amount is shown in by formatShort.
enum class ShortUnit { One, Thousand, Million };
ShortUnit shortUnitFor(long long amount);

// Entry fees and pots in the match lobby: below 1000 the integer, then
// thousands with "k" and millions with "M", whole when the amount is an
// exact multiple of the unit and otherwise with one decimal, rounded half
// away from zero: 999, 1k, 1.5k, 1.3k (1250), 1000.0k (999999), 1.5M, 40M.
std::string formatShort(long long amount);

// The lobby's counting animation: the unit is fixed for the whole count
// (chosen from the starting amount with shortUnitFor) and every value in
// "k" or "M" has exactly one decimal, so the label does not jump in width:
// 15000 -> "15.0k", 999 in Thousand -> "1.0k". In One it is the integer.
std::string formatCountdown(long long amount, ShortUnit unit);

}  // namespace parvanta
