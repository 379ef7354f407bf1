// How many doubles the teaching's vector steps hold: two on every x86-64, four where the
// processor has AVX2 and fused multiply-add, eight where it has AVX-512. Chosen once, when
// first asked, as the widest the processor runs; KESTROVA_VECTOR_WIDTH=2|4|8 in the environment
// narrows it (a width the processor cannot run falls back to the widest it can), so that every
// width is tested on one machine. Every width gives the same bits.
#pragma once

namespace kestrova {

// 2, 4 or 8: the widest this processor runs.
int ProcessorVectorWidth();

// The width teaching uses, fixed for the life of the program.
int VectorWidth();

// The width a request names, as it would be chosen on a processor running up to `widest`:
// "2", "4" or "8" if the processor runs it, otherwise (and for no request) `widest`.
int ChosenVectorWidth(const char* request, int widest);

// Whether the processor has fused multiply-add (FMA3).
bool ProcessorHasFusedMultiplyAdd();

} // namespace kestrova
