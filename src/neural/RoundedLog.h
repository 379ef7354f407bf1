// The natural logarithm of the fields' inverse logistic, correctly rounded: the nearest double
// to ln(x), so the same on every processor (the C library's log, chosen by what the processor
// has, differs in the last bit for a few arguments in a million).
#pragma once

namespace kestrova {

// ln(x): -inf for ±0, NaN below 0 and for NaN, +inf for +inf.
double RoundedLog(double x);

} // namespace kestrova
