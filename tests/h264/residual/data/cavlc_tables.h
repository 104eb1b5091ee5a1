// CAVLC code tables (coeff_token, total_zeros, run_before) in the source
// format of the Huffman table builder: {unused, levels, bits per level...,
// then per code length 1, 2, ...: count, {code, value} records..., -1}.
#pragma once
#include <cstdint>

namespace cavlc_data {

// coeff_token value of a (TotalCoeff, TrailingOnes) pair.
constexpr int32_t tok(int32_t totalCoeff, int32_t trailingOnes) { return trailingOnes + 256 * totalCoeff; }

// coeff_token, 0 <= nC < 2: value TrailingOnes + 256 * TotalCoeff
inline constexpr int32_t kCoeffToken0to1[] = {
    0, 2, 8, 8,
    /*  1 */ 1, 0b1, tok(0, 0),
    /*  2 */ 1, 0b01, tok(1, 1),
    /*  3 */ 1, 0b001, tok(2, 2),
    /*  4 */ 0,
    /*  5 */ 1, 0b00011, tok(3, 3),
    /*  6 */ 3, 0b000011, tok(4, 3), 0b000100, tok(2, 1), 0b000101, tok(1, 0),
    /*  7 */ 2, 0b0000100, tok(5, 3), 0b0000101, tok(3, 2),
    /*  8 */ 4, 0b00000100, tok(6, 3), 0b00000101, tok(4, 2), 0b00000110, tok(3, 1), 0b00000111, tok(2, 0),
    /*  9 */ 4, 0b000000100, tok(7, 3), 0b000000101, tok(5, 2), 0b000000110, tok(4, 1), 0b000000111, tok(3, 0),
    /* 10 */ 4, 0b0000000100, tok(8, 3), 0b0000000101, tok(6, 2), 0b0000000110, tok(5, 1), 0b0000000111, tok(4, 0),
    /* 11 */ 4, 0b00000000100, tok(9, 3), 0b00000000101, tok(7, 2), 0b00000000110, tok(6, 1), 0b00000000111, tok(5, 0),
    /* 12 */ 0,
    /* 13 */ 8, 0b0000000001000, tok(8, 0), 0b0000000001001, tok(9, 2), 0b0000000001010, tok(8, 1), 0b0000000001011, tok(7, 0), 0b0000000001100, tok(10, 3), 0b0000000001101, tok(8, 2), 0b0000000001110, tok(7, 1), 0b0000000001111, tok(6, 0),
    /* 14 */ 8, 0b00000000001000, tok(12, 3), 0b00000000001001, tok(11, 2), 0b00000000001010, tok(10, 1), 0b00000000001011, tok(10, 0), 0b00000000001100, tok(11, 3), 0b00000000001101, tok(10, 2), 0b00000000001110, tok(9, 1), 0b00000000001111, tok(9, 0),
    /* 15 */ 9, 0b000000000000001, tok(13, 1), 0b000000000001000, tok(14, 3), 0b000000000001001, tok(13, 2), 0b000000000001010, tok(12, 1), 0b000000000001011, tok(12, 0), 0b000000000001100, tok(13, 3), 0b000000000001101, tok(12, 2), 0b000000000001110, tok(11, 1), 0b000000000001111, tok(11, 0),
    /* 16 */ 12, 0b0000000000000100, tok(16, 0), 0b0000000000000101, tok(16, 2), 0b0000000000000110, tok(16, 1), 0b0000000000000111, tok(15, 0), 0b0000000000001000, tok(16, 3), 0b0000000000001001, tok(15, 2), 0b0000000000001010, tok(15, 1), 0b0000000000001011, tok(14, 0), 0b0000000000001100, tok(15, 3), 0b0000000000001101, tok(14, 2), 0b0000000000001110, tok(14, 1), 0b0000000000001111, tok(13, 0),
    -1};

// coeff_token, 2 <= nC < 4
inline constexpr int32_t kCoeffToken2to3[] = {
    0, 3, 6, 4, 4,
    /*  1 */ 0,
    /*  2 */ 2, 0b10, tok(1, 1), 0b11, tok(0, 0),
    /*  3 */ 1, 0b011, tok(2, 2),
    /*  4 */ 2, 0b0100, tok(4, 3), 0b0101, tok(3, 3),
    /*  5 */ 2, 0b00110, tok(5, 3), 0b00111, tok(2, 1),
    /*  6 */ 8, 0b000100, tok(7, 3), 0b000101, tok(4, 2), 0b000110, tok(4, 1), 0b000111, tok(2, 0), 0b001000, tok(6, 3), 0b001001, tok(3, 2), 0b001010, tok(3, 1), 0b001011, tok(1, 0),
    /*  7 */ 4, 0b0000100, tok(8, 3), 0b0000101, tok(5, 2), 0b0000110, tok(5, 1), 0b0000111, tok(3, 0),
    /*  8 */ 4, 0b00000100, tok(5, 0), 0b00000101, tok(6, 2), 0b00000110, tok(6, 1), 0b00000111, tok(4, 0),
    /*  9 */ 4, 0b000000100, tok(9, 3), 0b000000101, tok(7, 2), 0b000000110, tok(7, 1), 0b000000111, tok(6, 0),
    /* 10 */ 0,
    /* 11 */ 8, 0b00000001000, tok(11, 3), 0b00000001001, tok(9, 2), 0b00000001010, tok(9, 1), 0b00000001011, tok(8, 0), 0b00000001100, tok(10, 3), 0b00000001101, tok(8, 2), 0b00000001110, tok(8, 1), 0b00000001111, tok(7, 0),
    /* 12 */ 8, 0b000000001000, tok(11, 0), 0b000000001001, tok(11, 2), 0b000000001010, tok(11, 1), 0b000000001011, tok(10, 0), 0b000000001100, tok(12, 3), 0b000000001101, tok(10, 2), 0b000000001110, tok(10, 1), 0b000000001111, tok(9, 0),
    /* 13 */ 11, 0b0000000000001, tok(15, 3), 0b0000000000110, tok(14, 2), 0b0000000000111, tok(14, 0), 0b0000000001000, tok(14, 3), 0b0000000001001, tok(13, 2), 0b0000000001010, tok(13, 1), 0b0000000001011, tok(13, 0), 0b0000000001100, tok(13, 3), 0b0000000001101, tok(12, 2), 0b0000000001110, tok(12, 1), 0b0000000001111, tok(12, 0),
    /* 14 */ 8, 0b00000000000100, tok(16, 3), 0b00000000000101, tok(16, 2), 0b00000000000110, tok(16, 1), 0b00000000000111, tok(16, 0), 0b00000000001000, tok(15, 1), 0b00000000001001, tok(15, 0), 0b00000000001010, tok(15, 2), 0b00000000001011, tok(14, 1),
    -1};

// coeff_token, 4 <= nC < 8
inline constexpr int32_t kCoeffToken4to7[] = {
    0, 2, 5, 5,
    /*  1 */ 0,
    /*  2 */ 0,
    /*  3 */ 0,
    /*  4 */ 8, 0b1000, tok(7, 3), 0b1001, tok(6, 3), 0b1010, tok(5, 3), 0b1011, tok(4, 3), 0b1100, tok(3, 3), 0b1101, tok(2, 2), 0b1110, tok(1, 1), 0b1111, tok(0, 0),
    /*  5 */ 8, 0b01000, tok(5, 1), 0b01001, tok(5, 2), 0b01010, tok(4, 1), 0b01011, tok(4, 2), 0b01100, tok(3, 1), 0b01101, tok(8, 3), 0b01110, tok(3, 2), 0b01111, tok(2, 1),
    /*  6 */ 8, 0b001000, tok(3, 0), 0b001001, tok(7, 2), 0b001010, tok(7, 1), 0b001011, tok(2, 0), 0b001100, tok(9, 3), 0b001101, tok(6, 2), 0b001110, tok(6, 1), 0b001111, tok(1, 0),
    /*  7 */ 8, 0b0001000, tok(7, 0), 0b0001001, tok(6, 0), 0b0001010, tok(9, 2), 0b0001011, tok(5, 0), 0b0001100, tok(10, 3), 0b0001101, tok(8, 2), 0b0001110, tok(8, 1), 0b0001111, tok(4, 0),
    /*  8 */ 8, 0b00001000, tok(12, 3), 0b00001001, tok(11, 2), 0b00001010, tok(10, 1), 0b00001011, tok(9, 0), 0b00001100, tok(11, 3), 0b00001101, tok(10, 2), 0b00001110, tok(9, 1), 0b00001111, tok(8, 0),
    /*  9 */ 9, 0b000000111, tok(13, 1), 0b000001000, tok(12, 0), 0b000001001, tok(13, 2), 0b000001010, tok(12, 1), 0b000001011, tok(11, 0), 0b000001100, tok(13, 3), 0b000001101, tok(12, 2), 0b000001110, tok(11, 1), 0b000001111, tok(10, 0),
    /* 10 */ 13, 0b0000000001, tok(16, 0), 0b0000000010, tok(16, 3), 0b0000000011, tok(16, 2), 0b0000000100, tok(16, 1), 0b0000000101, tok(15, 0), 0b0000000110, tok(15, 3), 0b0000000111, tok(15, 2), 0b0000001000, tok(15, 1), 0b0000001001, tok(14, 0), 0b0000001010, tok(14, 3), 0b0000001011, tok(14, 2), 0b0000001100, tok(14, 1), 0b0000001101, tok(13, 0),
    -1};

// coeff_token, chroma DC 4:2:0 (nC = -1)
inline constexpr int32_t kCoeffTokenChromaDc420[] = {
    0, 2, 4, 4,
    /*  1 */ 1, 0b1, tok(1, 1),
    /*  2 */ 1, 0b01, tok(0, 0),
    /*  3 */ 1, 0b001, tok(2, 2),
    /*  4 */ 0,
    /*  5 */ 0,
    /*  6 */ 6, 0b000010, tok(4, 0), 0b000011, tok(3, 0), 0b000100, tok(2, 0), 0b000101, tok(3, 3), 0b000110, tok(2, 1), 0b000111, tok(1, 0),
    /*  7 */ 3, 0b0000000, tok(4, 3), 0b0000010, tok(3, 2), 0b0000011, tok(3, 1),
    /*  8 */ 2, 0b00000010, tok(4, 2), 0b00000011, tok(4, 1),
    -1};

// coeff_token, chroma DC 4:2:2 (nC = -2)
inline constexpr int32_t kCoeffTokenChromaDc422[] = {
    0, 2, 7, 6,
    /*  1 */ 1, 0b1, tok(0, 0),
    /*  2 */ 1, 0b01, tok(1, 1),
    /*  3 */ 1, 0b001, tok(2, 2),
    /*  4 */ 0,
    /*  5 */ 1, 0b00001, tok(3, 3),
    /*  6 */ 1, 0b000001, tok(4, 3),
    /*  7 */ 8, 0b0001000, tok(6, 3), 0b0001001, tok(5, 3), 0b0001010, tok(4, 2), 0b0001011, tok(3, 2), 0b0001100, tok(3, 1), 0b0001101, tok(2, 1), 0b0001110, tok(2, 0), 0b0001111, tok(1, 0),
    /*  8 */ 0,
    /*  9 */ 4, 0b000000100, tok(5, 2), 0b000000101, tok(4, 1), 0b000000110, tok(4, 0), 0b000000111, tok(3, 0),
    /* 10 */ 4, 0b0000000100, tok(7, 3), 0b0000000101, tok(6, 2), 0b0000000110, tok(5, 1), 0b0000000111, tok(5, 0),
    /* 11 */ 4, 0b00000000100, tok(8, 3), 0b00000000101, tok(7, 2), 0b00000000110, tok(6, 1), 0b00000000111, tok(6, 0),
    /* 12 */ 4, 0b000000000100, tok(8, 2), 0b000000000101, tok(8, 1), 0b000000000110, tok(7, 1), 0b000000000111, tok(7, 0),
    /* 13 */ 1, 0b0000000000111, tok(8, 0),
    -1};

// total_zeros, 4x4 blocks, TotalCoeff 1
inline constexpr int32_t kTotalZeros4x4_1[] = {
    0, 2, 5, 4,
    /*  1 */ 1, 0b1, 0,
    /*  2 */ 0,
    /*  3 */ 2, 0b010, 2, 0b011, 1,
    /*  4 */ 2, 0b0010, 4, 0b0011, 3,
    /*  5 */ 2, 0b00010, 6, 0b00011, 5,
    /*  6 */ 2, 0b000010, 8, 0b000011, 7,
    /*  7 */ 2, 0b0000010, 10, 0b0000011, 9,
    /*  8 */ 2, 0b00000010, 12, 0b00000011, 11,
    /*  9 */ 3, 0b000000001, 15, 0b000000010, 14, 0b000000011, 13,
    -1};

// total_zeros, 4x4 blocks, TotalCoeff 2
inline constexpr int32_t kTotalZeros4x4_2[] = {
    0, 2, 5, 4,
    /*  1 */ 0,
    /*  2 */ 0,
    /*  3 */ 5, 0b011, 4, 0b100, 3, 0b101, 2, 0b110, 1, 0b111, 0,
    /*  4 */ 4, 0b0010, 8, 0b0011, 7, 0b0100, 6, 0b0101, 5,
    /*  5 */ 2, 0b00010, 10, 0b00011, 9,
    /*  6 */ 4, 0b000000, 14, 0b000001, 13, 0b000010, 12, 0b000011, 11,
    -1};

// total_zeros, 4x4 blocks, TotalCoeff 3
inline constexpr int32_t kTotalZeros4x4_3[] = {
    0, 2, 5, 4,
    /*  1 */ 0,
    /*  2 */ 0,
    /*  3 */ 5, 0b011, 7, 0b100, 6, 0b101, 3, 0b110, 2, 0b111, 1,
    /*  4 */ 4, 0b0010, 8, 0b0011, 5, 0b0100, 4, 0b0101, 0,
    /*  5 */ 3, 0b00001, 12, 0b00010, 10, 0b00011, 9,
    /*  6 */ 2, 0b000000, 13, 0b000001, 11,
    -1};

// total_zeros, 4x4 blocks, TotalCoeff 4
inline constexpr int32_t kTotalZeros4x4_4[] = {
    0, 1, 5,
    /*  1 */ 0,
    /*  2 */ 0,
    /*  3 */ 5, 0b011, 8, 0b100, 6, 0b101, 5, 0b110, 4, 0b111, 1,
    /*  4 */ 4, 0b0010, 9, 0b0011, 7, 0b0100, 3, 0b0101, 2,
    /*  5 */ 4, 0b00000, 12, 0b00001, 11, 0b00010, 10, 0b00011, 0,
    -1};

// total_zeros, 4x4 blocks, TotalCoeff 5
inline constexpr int32_t kTotalZeros4x4_5[] = {
    0, 1, 5,
    /*  1 */ 0,
    /*  2 */ 0,
    /*  3 */ 5, 0b011, 7, 0b100, 6, 0b101, 5, 0b110, 4, 0b111, 3,
    /*  4 */ 5, 0b0001, 10, 0b0010, 8, 0b0011, 2, 0b0100, 1, 0b0101, 0,
    /*  5 */ 2, 0b00000, 11, 0b00001, 9,
    -1};

// total_zeros, 4x4 blocks, TotalCoeff 6
inline constexpr int32_t kTotalZeros4x4_6[] = {
    0, 2, 5, 4,
    /*  1 */ 0,
    /*  2 */ 0,
    /*  3 */ 7, 0b001, 9, 0b010, 7, 0b011, 6, 0b100, 5, 0b101, 4, 0b110, 3, 0b111, 2,
    /*  4 */ 1, 0b0001, 8,
    /*  5 */ 1, 0b00001, 1,
    /*  6 */ 2, 0b000000, 10, 0b000001, 0,
    -1};

// total_zeros, 4x4 blocks, TotalCoeff 7
inline constexpr int32_t kTotalZeros4x4_7[] = {
    0, 2, 5, 4,
    /*  1 */ 0,
    /*  2 */ 1, 0b11, 5,
    /*  3 */ 5, 0b001, 8, 0b010, 6, 0b011, 4, 0b100, 3, 0b101, 2,
    /*  4 */ 1, 0b0001, 7,
    /*  5 */ 1, 0b00001, 1,
    /*  6 */ 2, 0b000000, 9, 0b000001, 0,
    -1};

// total_zeros, 4x4 blocks, TotalCoeff 8
inline constexpr int32_t kTotalZeros4x4_8[] = {
    0, 2, 5, 4,
    /*  1 */ 0,
    /*  2 */ 2, 0b10, 5, 0b11, 4,
    /*  3 */ 3, 0b001, 7, 0b010, 6, 0b011, 3,
    /*  4 */ 1, 0b0001, 1,
    /*  5 */ 1, 0b00001, 2,
    /*  6 */ 2, 0b000000, 8, 0b000001, 0,
    -1};

// total_zeros, 4x4 blocks, TotalCoeff 9
inline constexpr int32_t kTotalZeros4x4_9[] = {
    0, 2, 5, 4,
    /*  1 */ 0,
    /*  2 */ 3, 0b01, 6, 0b10, 4, 0b11, 3,
    /*  3 */ 1, 0b001, 5,
    /*  4 */ 1, 0b0001, 2,
    /*  5 */ 1, 0b00001, 7,
    /*  6 */ 2, 0b000000, 1, 0b000001, 0,
    -1};

// total_zeros, 4x4 blocks, TotalCoeff 10
inline constexpr int32_t kTotalZeros4x4_10[] = {
    0, 1, 5,
    /*  1 */ 0,
    /*  2 */ 3, 0b01, 5, 0b10, 4, 0b11, 3,
    /*  3 */ 1, 0b001, 2,
    /*  4 */ 1, 0b0001, 6,
    /*  5 */ 2, 0b00000, 1, 0b00001, 0,
    -1};

// total_zeros, 4x4 blocks, TotalCoeff 11
inline constexpr int32_t kTotalZeros4x4_11[] = {
    0, 1, 4,
    /*  1 */ 1, 0b1, 4,
    /*  2 */ 0,
    /*  3 */ 3, 0b001, 2, 0b010, 3, 0b011, 5,
    /*  4 */ 2, 0b0000, 0, 0b0001, 1,
    -1};

// total_zeros, 4x4 blocks, TotalCoeff 12
inline constexpr int32_t kTotalZeros4x4_12[] = {
    0, 1, 4,
    /*  1 */ 1, 0b1, 3,
    /*  2 */ 1, 0b01, 2,
    /*  3 */ 1, 0b001, 4,
    /*  4 */ 2, 0b0000, 0, 0b0001, 1,
    -1};

// total_zeros, 4x4 blocks, TotalCoeff 13
inline constexpr int32_t kTotalZeros4x4_13[] = {
    0, 1, 3,
    /*  1 */ 1, 0b1, 2,
    /*  2 */ 1, 0b01, 3,
    /*  3 */ 2, 0b000, 0, 0b001, 1,
    -1};

// total_zeros, 4x4 blocks, TotalCoeff 14
inline constexpr int32_t kTotalZeros4x4_14[] = {
    0, 1, 2,
    /*  1 */ 1, 0b1, 2,
    /*  2 */ 2, 0b00, 0, 0b01, 1,
    -1};

// total_zeros, 4x4 blocks, TotalCoeff 15
inline constexpr int32_t kTotalZeros4x4_15[] = {
    0, 1, 1,
    /*  1 */ 2, 0b0, 0, 0b1, 1,
    -1};

// total_zeros, chroma DC 4:2:0, TotalCoeff 1
inline constexpr int32_t kTotalZerosChromaDc420_1[] = {
    0, 1, 3,
    /*  1 */ 1, 0b1, 0,
    /*  2 */ 1, 0b01, 1,
    /*  3 */ 2, 0b000, 3, 0b001, 2,
    -1};

// total_zeros, chroma DC 4:2:0, TotalCoeff 2
inline constexpr int32_t kTotalZerosChromaDc420_2[] = {
    0, 1, 3,
    /*  1 */ 1, 0b1, 0,
    /*  2 */ 2, 0b00, 2, 0b01, 1,
    -1};

// total_zeros, chroma DC 4:2:0, TotalCoeff 3
inline constexpr int32_t kTotalZerosChromaDc420_3[] = {
    0, 1, 3,
    /*  1 */ 2, 0b0, 1, 0b1, 0,
    -1};

// total_zeros, chroma DC 4:2:2, TotalCoeff 1
inline constexpr int32_t kTotalZerosChromaDc422_1[] = {
    0, 2, 2, 3,
    /*  1 */ 1, 0b1, 0,
    /*  2 */ 0,
    /*  3 */ 2, 0b010, 1, 0b011, 2,
    /*  4 */ 3, 0b0001, 5, 0b0010, 3, 0b0011, 4,
    /*  5 */ 2, 0b00000, 7, 0b00001, 6,
    -1};

// total_zeros, chroma DC 4:2:2, TotalCoeff 2
inline constexpr int32_t kTotalZerosChromaDc422_2[] = {
    0, 2, 2, 3,
    /*  1 */ 0,
    /*  2 */ 1, 0b01, 1,
    /*  3 */ 6, 0b000, 0, 0b001, 2, 0b100, 3, 0b101, 4, 0b110, 5, 0b111, 6,
    -1};

// total_zeros, chroma DC 4:2:2, TotalCoeff 3
inline constexpr int32_t kTotalZerosChromaDc422_3[] = {
    0, 2, 2, 3,
    /*  1 */ 0,
    /*  2 */ 2, 0b01, 2, 0b10, 3,
    /*  3 */ 4, 0b000, 0, 0b001, 1, 0b110, 4, 0b111, 5,
    -1};

// total_zeros, chroma DC 4:2:2, TotalCoeff 4
inline constexpr int32_t kTotalZerosChromaDc422_4[] = {
    0, 2, 2, 3,
    /*  1 */ 0,
    /*  2 */ 3, 0b00, 1, 0b01, 2, 0b10, 3,
    /*  3 */ 2, 0b110, 0, 0b111, 4,
    -1};

// total_zeros, chroma DC 4:2:2, TotalCoeff 5
inline constexpr int32_t kTotalZerosChromaDc422_5[] = {
    0, 2, 2, 3,
    /*  1 */ 0,
    /*  2 */ 4, 0b00, 0, 0b01, 1, 0b10, 2, 0b11, 3,
    -1};

// total_zeros, chroma DC 4:2:2, TotalCoeff 6
inline constexpr int32_t kTotalZerosChromaDc422_6[] = {
    0, 2, 2, 3,
    /*  1 */ 1, 0b1, 2,
    /*  2 */ 2, 0b00, 0, 0b01, 1,
    -1};

// total_zeros, chroma DC 4:2:2, TotalCoeff 7
inline constexpr int32_t kTotalZerosChromaDc422_7[] = {
    0, 2, 2, 3,
    /*  1 */ 2, 0b0, 0, 0b1, 1,
    -1};

// run_before, zerosLeft 1
inline constexpr int32_t kRunBefore_1[] = {
    0, 1, 3,
    /*  1 */ 2, 0b0, 1, 0b1, 0,
    -1};

// run_before, zerosLeft 2
inline constexpr int32_t kRunBefore_2[] = {
    0, 1, 3,
    /*  1 */ 1, 0b1, 0,
    /*  2 */ 2, 0b00, 2, 0b01, 1,
    -1};

// run_before, zerosLeft 3
inline constexpr int32_t kRunBefore_3[] = {
    0, 1, 3,
    /*  1 */ 0,
    /*  2 */ 4, 0b00, 3, 0b01, 2, 0b10, 1, 0b11, 0,
    -1};

// run_before, zerosLeft 4
inline constexpr int32_t kRunBefore_4[] = {
    0, 1, 3,
    /*  1 */ 0,
    /*  2 */ 3, 0b01, 2, 0b10, 1, 0b11, 0,
    /*  3 */ 2, 0b000, 4, 0b001, 3,
    -1};

// run_before, zerosLeft 5
inline constexpr int32_t kRunBefore_5[] = {
    0, 1, 3,
    /*  1 */ 0,
    /*  2 */ 2, 0b10, 1, 0b11, 0,
    /*  3 */ 4, 0b000, 5, 0b001, 4, 0b010, 3, 0b011, 2,
    -1};

// run_before, zerosLeft 6
inline constexpr int32_t kRunBefore_6[] = {
    0, 1, 3,
    /*  1 */ 0,
    /*  2 */ 1, 0b11, 0,
    /*  3 */ 6, 0b000, 1, 0b001, 2, 0b010, 4, 0b011, 3, 0b100, 6, 0b101, 5,
    -1};

// run_before, zerosLeft above 6
inline constexpr int32_t kRunBefore_7[] = {
    0, 3, 3, 4, 4,
    /*  1 */ 0,
    /*  2 */ 0,
    /*  3 */ 7, 0b001, 6, 0b010, 5, 0b011, 4, 0b100, 3, 0b101, 2, 0b110, 1, 0b111, 0,
    /*  4 */ 1, 0b0001, 7,
    /*  5 */ 1, 0b00001, 8,
    /*  6 */ 1, 0b000001, 9,
    /*  7 */ 1, 0b0000001, 10,
    /*  8 */ 1, 0b00000001, 11,
    /*  9 */ 1, 0b000000001, 12,
    /* 10 */ 1, 0b0000000001, 13,
    /* 11 */ 1, 0b00000000001, 14,
    -1};

}  // namespace cavlc_data
