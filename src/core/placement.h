// Code placement of short hot functions.
#pragma once

// Start of a 64-byte line: the cost of some short exports and kernels moved by
// up to a fifth with their entry's offset in the line, whenever unrelated code
// before them grew or shrank.
#define ZORVC_LINE_ALIGNED __attribute__((aligned(64)))
