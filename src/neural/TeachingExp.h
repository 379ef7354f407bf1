// The exponential of teaching: the logistic of every unit, in teaching and in computing, and the
// logistic normalisation of the fields. The program's own, so that the same prices, settings and
// seed give the same bits on every x86-64 processor: the C library chooses between builds of its
// exp by what the processor has, and those differ in the last bit for about one argument in
// three thousand.
//
// The method: exp(x) = 2^(k/128) * exp(r), with k the nearest integer to x*128/ln2, the powers
// 2^(i/128) from a table (each as a double and its relative error), r = x - k*ln2/128 in two
// parts, exp(r) - 1 by a polynomial of degree 5, five of the steps fused multiply-adds. This
// gives the bits that the C library's exp gives on processors with fused multiply-add, so
// results taught before it stay as they were. Every form below gives the same bits as the
// scalar one for every argument.
#pragma once

#include <cstddef>

namespace kestrova {

// exp(x) for one value.
double TeachingExp(double x);

// exp of every value, in place.
using TExpOfValues = void (*)(double* values, std::size_t count);

// The form of the given width (2, 4 or 8): a width the processor cannot run falls back to the
// widest it can.
TExpOfValues TeachingExpOfValues(int width);

// exp of every value, in place, with the vector width the program chose at start (VectorWidth).
void TeachingExpInPlace(double* values, std::size_t count);

// The scalar form in plain C++ with std::fma where the method fuses, whatever the processor: the
// reference every other form is held to.
double TeachingExpReference(double x);

} // namespace kestrova
