#include "decode/bcblocks.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

namespace {

// The bits of a block from its first (bit 0 of byte 0) on.
class BlockBits
{
public:
    explicit BlockBits(const quint8 *block) { std::memcpy(m_bytes.data(), block, 16); }

    int read(int count)
    {
        int value = 0;
        for (int i = 0; i < count; ++i)
            value |= readBit() << i;
        return value;
    }
    int readBit()
    {
        const int bit = (m_bytes[m_position >> 3] >> (m_position & 7)) & 1;
        ++m_position;
        return bit;
    }
    int position() const { return m_position; }

private:
    std::array<quint8, 16> m_bytes;
    int m_position = 0;
};

// The partitions of two subsets, a bit for each pixel: set where it is in subset 1.
constexpr std::array<quint16, 64> TwoSubsets = {
        0xCCCC, 0x8888, 0xEEEE, 0xECC8, 0xC880, 0xFEEC, 0xFEC8, 0xEC80, 0xC800, 0xFFEC, 0xFE80,
        0xE800, 0xFFE8, 0xFF00, 0xFFF0, 0xF000, 0xF710, 0x008E, 0x7100, 0x08CE, 0x008C, 0x7310,
        0x3100, 0x8CCE, 0x088C, 0x3110, 0x6666, 0x366C, 0x17E8, 0x0FF0, 0x718E, 0x399C, 0xAAAA,
        0xF0F0, 0x5A5A, 0x33CC, 0x3C3C, 0x55AA, 0x9696, 0xA55A, 0x73CE, 0x13C8, 0x324C, 0x3BDC,
        0x6996, 0xC33C, 0x9966, 0x0660, 0x0272, 0x04E4, 0x4E40, 0x2720, 0xC936, 0x936C, 0x39C6,
        0x639C, 0x9336, 0x9CC6, 0x817E, 0xE718, 0xCCF0, 0x0FCC, 0x7744, 0xEE22,
};

// The partitions of three subsets, the subset of each pixel.
constexpr quint8 ThreeSubsets[64][16] = {
        {0, 0, 1, 1, 0, 0, 1, 1, 0, 2, 2, 1, 2, 2, 2, 2}, {0, 0, 0, 1, 0, 0, 1, 1, 2, 2, 1, 1, 2, 2, 2, 1},
        {0, 0, 0, 0, 2, 0, 0, 1, 2, 2, 1, 1, 2, 2, 1, 1}, {0, 2, 2, 2, 0, 0, 2, 2, 0, 0, 1, 1, 0, 1, 1, 1},
        {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 2, 2, 1, 1, 2, 2}, {0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 2, 2, 0, 0, 2, 2},
        {0, 0, 2, 2, 0, 0, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1}, {0, 0, 1, 1, 0, 0, 1, 1, 2, 2, 1, 1, 2, 2, 1, 1},
        {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2}, {0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2},
        {0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2}, {0, 0, 1, 2, 0, 0, 1, 2, 0, 0, 1, 2, 0, 0, 1, 2},
        {0, 1, 1, 2, 0, 1, 1, 2, 0, 1, 1, 2, 0, 1, 1, 2}, {0, 1, 2, 2, 0, 1, 2, 2, 0, 1, 2, 2, 0, 1, 2, 2},
        {0, 0, 1, 1, 0, 1, 1, 2, 1, 1, 2, 2, 1, 2, 2, 2}, {0, 0, 1, 1, 2, 0, 0, 1, 2, 2, 0, 0, 2, 2, 2, 0},
        {0, 0, 0, 1, 0, 0, 1, 1, 0, 1, 1, 2, 1, 1, 2, 2}, {0, 1, 1, 1, 0, 0, 1, 1, 2, 0, 0, 1, 2, 2, 0, 0},
        {0, 0, 0, 0, 1, 1, 2, 2, 1, 1, 2, 2, 1, 1, 2, 2}, {0, 0, 2, 2, 0, 0, 2, 2, 0, 0, 2, 2, 1, 1, 1, 1},
        {0, 1, 1, 1, 0, 1, 1, 1, 0, 2, 2, 2, 0, 2, 2, 2}, {0, 0, 0, 1, 0, 0, 0, 1, 2, 2, 2, 1, 2, 2, 2, 1},
        {0, 0, 0, 0, 0, 0, 1, 1, 0, 1, 2, 2, 0, 1, 2, 2}, {0, 0, 0, 0, 1, 1, 0, 0, 2, 2, 1, 0, 2, 2, 1, 0},
        {0, 1, 2, 2, 0, 1, 2, 2, 0, 0, 1, 1, 0, 0, 0, 0}, {0, 0, 1, 2, 0, 0, 1, 2, 1, 1, 2, 2, 2, 2, 2, 2},
        {0, 1, 1, 0, 1, 2, 2, 1, 1, 2, 2, 1, 0, 1, 1, 0}, {0, 0, 0, 0, 0, 1, 1, 0, 1, 2, 2, 1, 1, 2, 2, 1},
        {0, 0, 2, 2, 1, 1, 0, 2, 1, 1, 0, 2, 0, 0, 2, 2}, {0, 1, 1, 0, 0, 1, 1, 0, 2, 0, 0, 2, 2, 2, 2, 2},
        {0, 0, 1, 1, 0, 1, 2, 2, 0, 1, 2, 2, 0, 0, 1, 1}, {0, 0, 0, 0, 2, 0, 0, 0, 2, 2, 1, 1, 2, 2, 2, 1},
        {0, 0, 0, 0, 0, 0, 0, 2, 1, 1, 2, 2, 1, 2, 2, 2}, {0, 2, 2, 2, 0, 0, 2, 2, 0, 0, 1, 2, 0, 0, 1, 1},
        {0, 0, 1, 1, 0, 0, 1, 2, 0, 0, 2, 2, 0, 2, 2, 2}, {0, 1, 2, 0, 0, 1, 2, 0, 0, 1, 2, 0, 0, 1, 2, 0},
        {0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 0, 0, 0, 0}, {0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0},
        {0, 1, 2, 0, 2, 0, 1, 2, 1, 2, 0, 1, 0, 1, 2, 0}, {0, 0, 1, 1, 2, 2, 0, 0, 1, 1, 2, 2, 0, 0, 1, 1},
        {0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 0, 0, 0, 0, 1, 1}, {0, 1, 0, 1, 0, 1, 0, 1, 2, 2, 2, 2, 2, 2, 2, 2},
        {0, 0, 0, 0, 0, 0, 0, 0, 2, 1, 2, 1, 2, 1, 2, 1}, {0, 0, 2, 2, 1, 1, 2, 2, 0, 0, 2, 2, 1, 1, 2, 2},
        {0, 0, 2, 2, 0, 0, 1, 1, 0, 0, 2, 2, 0, 0, 1, 1}, {0, 2, 2, 0, 1, 2, 2, 1, 0, 2, 2, 0, 1, 2, 2, 1},
        {0, 1, 0, 1, 2, 2, 2, 2, 2, 2, 2, 2, 0, 1, 0, 1}, {0, 0, 0, 0, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1},
        {0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 2, 2, 2, 2}, {0, 2, 2, 2, 0, 1, 1, 1, 0, 2, 2, 2, 0, 1, 1, 1},
        {0, 0, 0, 2, 1, 1, 1, 2, 0, 0, 0, 2, 1, 1, 1, 2}, {0, 0, 0, 0, 2, 1, 1, 2, 2, 1, 1, 2, 2, 1, 1, 2},
        {0, 2, 2, 2, 0, 1, 1, 1, 0, 1, 1, 1, 0, 2, 2, 2}, {0, 0, 0, 2, 1, 1, 1, 2, 1, 1, 1, 2, 0, 0, 0, 2},
        {0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 2, 2, 2, 2}, {0, 0, 0, 0, 0, 0, 0, 0, 2, 1, 1, 2, 2, 1, 1, 2},
        {0, 1, 1, 0, 0, 1, 1, 0, 2, 2, 2, 2, 2, 2, 2, 2}, {0, 0, 2, 2, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 2, 2},
        {0, 0, 2, 2, 1, 1, 2, 2, 1, 1, 2, 2, 0, 0, 2, 2}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 1, 1, 2},
        {0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 1}, {0, 2, 2, 2, 1, 2, 2, 2, 0, 2, 2, 2, 1, 2, 2, 2},
        {0, 1, 0, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2}, {0, 1, 1, 1, 2, 0, 1, 1, 2, 2, 0, 1, 2, 2, 2, 0},
};

// The anchor of subset 1 of the two-subset partitions.
constexpr quint8 AnchorOfTwo[64] = {
        15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 2,  8,  2,  2,  8,
        8,  15, 2,  8,  2,  2,  8,  8,  2,  2,  15, 15, 6,  8,  2,  8,  15, 15, 2,  8,  2,  2,
        2,  15, 15, 6,  6,  2,  6,  8,  15, 15, 2,  2,  15, 15, 15, 15, 15, 2,  2,  15,
};
// The anchors of subsets 1 and 2 of the three-subset partitions.
constexpr quint8 AnchorOfThree[2][64] = {
        {3, 3,  15, 15, 8,  3,  15, 15, 8,  8,  6,  6,  6,  5,  3,  3,  3,  3,  8,  15, 3,  3,
         6, 10, 5,  8,  8,  6,  8,  5,  15, 15, 8,  15, 3,  5,  6,  10, 8,  15, 15, 3,  15, 5,
         15, 15, 15, 15, 3, 15, 5,  5,  5,  8,  5,  10, 5,  10, 8,  13, 15, 12, 3,  3},
        {15, 8,  8,  3,  15, 15, 3,  8,  15, 15, 15, 15, 15, 15, 15, 8,  15, 8,  15, 3,  15, 8,
         15, 8,  3,  15, 6,  10, 15, 15, 10, 8,  15, 3,  15, 10, 10, 8,  9,  10, 6,  15, 8,  15,
         3,  6,  6,  8,  15, 3,  15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 3,  15, 15, 8},
};

constexpr quint8 Weights2[4] = {0, 21, 43, 64};
constexpr quint8 Weights3[8] = {0, 9, 18, 27, 37, 46, 55, 64};
constexpr quint8 Weights4[16] = {0, 4, 9, 13, 17, 21, 26, 30, 34, 38, 43, 47, 51, 55, 60, 64};

const quint8 *weightsOf(int bits)
{
    return bits == 2 ? Weights2 : bits == 3 ? Weights3 : Weights4;
}

int interpolate(int a, int b, int weight)
{
    return ((64 - weight) * a + weight * b + 32) >> 6;
}

// The indices of the 16 pixels, of bits each, the anchors' one less.
std::array<int, 16> readIndices(BlockBits &bits, int count, int subsets, int partition)
{
    std::array<int, 16> indices{};
    for (int pixel = 0; pixel < 16; ++pixel) {
        bool anchor = pixel == 0;
        for (int subset = 1; subset < subsets; ++subset)
            anchor = anchor || pixel == bcAnchorOf(subsets, partition, subset);
        indices[pixel] = bits.read(anchor ? count - 1 : count);
    }
    return indices;
}

// BC7's modes: subsets, partition bits, rotation bits, index selection bit, colour bits, alpha
// bits, a P-bit for each endpoint or one shared by a subset's two, index bits, secondary index
// bits.
struct Bc7Mode
{
    int subsets, partitionBits, rotationBits, selectionBits, colourBits, alphaBits;
    bool endpointPBits, sharedPBits;
    int indexBits, secondaryBits;
};
constexpr Bc7Mode Bc7Modes[8] = {
        {3, 4, 0, 0, 4, 0, true, false, 3, 0}, {2, 6, 0, 0, 6, 0, false, true, 3, 0},
        {3, 6, 0, 0, 5, 0, false, false, 2, 0}, {2, 6, 0, 0, 7, 0, true, false, 2, 0},
        {1, 0, 2, 1, 5, 6, false, false, 2, 3}, {1, 0, 2, 0, 7, 8, false, false, 2, 2},
        {1, 0, 0, 0, 7, 7, true, false, 4, 0},  {2, 6, 0, 0, 5, 5, true, false, 2, 0},
};

int expandTo8(int value, int bits)
{
    value <<= 8 - bits;
    return value | value >> bits;
}

// BC6H: the fields of the endpoints. W is subset 0's first, X its second, Y and Z subset 1's.
enum Field : quint8 { RW, GW, BW, RX, GX, BX, RY, GY, BY, RZ, GZ, BZ, D };

// A run of a field's bits in the block, as the format's tables write it: field[a:b], read from
// bit b on towards bit a (so reversed where a < b).
struct FieldBits
{
    Field field;
    quint8 a, b;
};

struct Bc6hMode
{
    int modeBits;
    int value;  // of the mode bits
    int baseBits;
    int deltaBits[3];
    bool transformed;
    int subsets;
    std::array<FieldBits, 24> layout;
    int layoutSize;
};

// clang-format off
const Bc6hMode Bc6hModes[] = {
    {2, 0x00, 10, {5, 5, 5}, true, 2, {{{GY,4,4},{BY,4,4},{BZ,4,4},{RW,9,0},{GW,9,0},{BW,9,0},{RX,4,0},{GZ,4,4},{GY,3,0},{GX,4,0},{BZ,0,0},{GZ,3,0},{BX,4,0},{BZ,1,1},{BY,3,0},{RY,4,0},{BZ,2,2},{RZ,4,0},{BZ,3,3},{D,4,0}}}, 20},
    {2, 0x01, 7, {6, 6, 6}, true, 2, {{{GY,5,5},{GZ,4,4},{GZ,5,5},{RW,6,0},{BZ,0,0},{BZ,1,1},{BY,4,4},{GW,6,0},{BY,5,5},{BZ,2,2},{GY,4,4},{BW,6,0},{BZ,3,3},{BZ,5,5},{BZ,4,4},{RX,5,0},{GY,3,0},{GX,5,0},{GZ,3,0},{BX,5,0},{BY,3,0},{RY,5,0},{RZ,5,0},{D,4,0}}}, 24},
    {5, 0x02, 11, {5, 4, 4}, true, 2, {{{RW,9,0},{GW,9,0},{BW,9,0},{RX,4,0},{RW,10,10},{GY,3,0},{GX,3,0},{GW,10,10},{BZ,0,0},{GZ,3,0},{BX,3,0},{BW,10,10},{BZ,1,1},{BY,3,0},{RY,4,0},{BZ,2,2},{RZ,4,0},{BZ,3,3},{D,4,0}}}, 19},
    {5, 0x06, 11, {4, 5, 4}, true, 2, {{{RW,9,0},{GW,9,0},{BW,9,0},{RX,3,0},{RW,10,10},{GZ,4,4},{GY,3,0},{GX,4,0},{GW,10,10},{GZ,3,0},{BX,3,0},{BW,10,10},{BZ,1,1},{BY,3,0},{RY,3,0},{BZ,0,0},{BZ,2,2},{RZ,3,0},{GY,4,4},{BZ,3,3},{D,4,0}}}, 21},
    {5, 0x0A, 11, {4, 4, 5}, true, 2, {{{RW,9,0},{GW,9,0},{BW,9,0},{RX,3,0},{RW,10,10},{BY,4,4},{GY,3,0},{GX,3,0},{GW,10,10},{BZ,0,0},{GZ,3,0},{BX,4,0},{BW,10,10},{BY,3,0},{RY,3,0},{BZ,1,1},{BZ,2,2},{RZ,3,0},{BZ,4,4},{BZ,3,3},{D,4,0}}}, 21},
    {5, 0x0E, 9, {5, 5, 5}, true, 2, {{{RW,8,0},{BY,4,4},{GW,8,0},{GY,4,4},{BW,8,0},{BZ,4,4},{RX,4,0},{GZ,4,4},{GY,3,0},{GX,4,0},{BZ,0,0},{GZ,3,0},{BX,4,0},{BZ,1,1},{BY,3,0},{RY,4,0},{BZ,2,2},{RZ,4,0},{BZ,3,3},{D,4,0}}}, 20},
    {5, 0x12, 8, {6, 5, 5}, true, 2, {{{RW,7,0},{GZ,4,4},{BY,4,4},{GW,7,0},{BZ,2,2},{GY,4,4},{BW,7,0},{BZ,3,3},{BZ,4,4},{RX,5,0},{GY,3,0},{GX,4,0},{BZ,0,0},{GZ,3,0},{BX,4,0},{BZ,1,1},{BY,3,0},{RY,5,0},{RZ,5,0},{D,4,0}}}, 20},
    {5, 0x16, 8, {5, 6, 5}, true, 2, {{{RW,7,0},{BZ,0,0},{BY,4,4},{GW,7,0},{GY,5,5},{GY,4,4},{BW,7,0},{GZ,5,5},{BZ,4,4},{RX,4,0},{GZ,4,4},{GY,3,0},{GX,5,0},{GZ,3,0},{BX,4,0},{BZ,1,1},{BY,3,0},{RY,4,0},{BZ,2,2},{RZ,4,0},{BZ,3,3},{D,4,0}}}, 22},
    {5, 0x1A, 8, {5, 5, 6}, true, 2, {{{RW,7,0},{BZ,1,1},{BY,4,4},{GW,7,0},{BY,5,5},{GY,4,4},{BW,7,0},{BZ,5,5},{BZ,4,4},{RX,4,0},{GZ,4,4},{GY,3,0},{GX,4,0},{BZ,0,0},{GZ,3,0},{BX,5,0},{BY,3,0},{RY,4,0},{BZ,2,2},{RZ,4,0},{BZ,3,3},{D,4,0}}}, 22},
    {5, 0x1E, 6, {6, 6, 6}, false, 2, {{{RW,5,0},{GZ,4,4},{BZ,0,0},{BZ,1,1},{BY,4,4},{GW,5,0},{GY,5,5},{BY,5,5},{BZ,2,2},{GY,4,4},{BW,5,0},{GZ,5,5},{BZ,3,3},{BZ,5,5},{BZ,4,4},{RX,5,0},{GY,3,0},{GX,5,0},{GZ,3,0},{BX,5,0},{BY,3,0},{RY,5,0},{RZ,5,0},{D,4,0}}}, 24},
    {5, 0x03, 10, {10, 10, 10}, false, 1, {{{RW,9,0},{GW,9,0},{BW,9,0},{RX,9,0},{GX,9,0},{BX,9,0}}}, 6},
    {5, 0x07, 11, {9, 9, 9}, true, 1, {{{RW,9,0},{GW,9,0},{BW,9,0},{RX,8,0},{RW,10,10},{GX,8,0},{GW,10,10},{BX,8,0},{BW,10,10}}}, 9},
    {5, 0x0B, 12, {8, 8, 8}, true, 1, {{{RW,9,0},{GW,9,0},{BW,9,0},{RX,7,0},{RW,10,11},{GX,7,0},{GW,10,11},{BX,7,0},{BW,10,11}}}, 9},
    {5, 0x0F, 16, {4, 4, 4}, true, 1, {{{RW,9,0},{GW,9,0},{BW,9,0},{RX,3,0},{RW,10,15},{GX,3,0},{GW,10,15},{BX,3,0},{BW,10,15}}}, 9},
};
// clang-format on

int signExtend(int value, int bits)
{
    const int sign = 1 << (bits - 1);
    return (value & (sign - 1)) - (value & sign);
}

int unquantize(int value, int bits, bool isSigned)
{
    if (!isSigned) {
        if (bits >= 15 || value == 0)
            return value;
        if (value == (1 << bits) - 1)
            return 0xFFFF;
        return ((value << 16) + 0x8000) >> bits;
    }
    if (bits >= 16)
        return value;
    const bool negative = value < 0;
    int magnitude = negative ? -value : value;
    int result;
    if (magnitude == 0)
        result = 0;
    else if (magnitude >= (1 << (bits - 1)) - 1)
        result = 0x7FFF;
    else
        result = ((magnitude << 15) + 0x4000) >> (bits - 1);
    return negative ? -result : result;
}

// An interpolated value as the bits of a half float.
quint16 finishUnquantize(int value, bool isSigned)
{
    if (!isSigned)
        return quint16((value * 31) >> 6);
    if (value < 0)
        return quint16(0x8000 | ((-value * 31) >> 5));
    return quint16((value * 31) >> 5);
}

} // namespace

int bcSubsetOf(int subsets, int partition, int pixel)
{
    if (subsets == 2)
        return (TwoSubsets[partition] >> pixel) & 1;
    if (subsets == 3)
        return ThreeSubsets[partition][pixel];
    return 0;
}

int bcAnchorOf(int subsets, int partition, int subset)
{
    if (subset == 0)
        return 0;
    if (subsets == 2)
        return AnchorOfTwo[partition];
    return AnchorOfThree[subset - 1][partition];
}

void decodeBc7Block(const quint8 *block, quint8 *rgba)
{
    if (block[0] == 0) {
        std::fill(rgba, rgba + 64, quint8(0));
        return;
    }
    BlockBits bits(block);
    int modeNumber = 0;
    while (!bits.readBit())
        ++modeNumber;
    const Bc7Mode &mode = Bc7Modes[modeNumber];
    const int partition = bits.read(mode.partitionBits);
    const int rotation = bits.read(mode.rotationBits);
    const int selection = bits.read(mode.selectionBits);

    // [subset][endpoint][channel]
    int endpoints[3][2][4] = {};
    for (int channel = 0; channel < 3; ++channel) {
        for (int subset = 0; subset < mode.subsets; ++subset) {
            for (int end = 0; end < 2; ++end)
                endpoints[subset][end][channel] = bits.read(mode.colourBits);
        }
    }
    for (int subset = 0; subset < mode.subsets; ++subset) {
        for (int end = 0; end < 2; ++end)
            endpoints[subset][end][3] = mode.alphaBits ? bits.read(mode.alphaBits) : 255;
    }
    int colourBits = mode.colourBits;
    int alphaBits = mode.alphaBits;
    if (mode.endpointPBits || mode.sharedPBits) {
        for (int subset = 0; subset < mode.subsets; ++subset) {
            const int shared = mode.sharedPBits ? bits.readBit() : 0;
            for (int end = 0; end < 2; ++end) {
                const int pBit = mode.sharedPBits ? shared : bits.readBit();
                for (int channel = 0; channel < (mode.alphaBits ? 4 : 3); ++channel)
                    endpoints[subset][end][channel] = endpoints[subset][end][channel] << 1 | pBit;
            }
        }
        ++colourBits;
        if (alphaBits)
            ++alphaBits;
    }
    for (int subset = 0; subset < mode.subsets; ++subset) {
        for (int end = 0; end < 2; ++end) {
            for (int channel = 0; channel < 3; ++channel)
                endpoints[subset][end][channel] = expandTo8(endpoints[subset][end][channel], colourBits);
            if (alphaBits)
                endpoints[subset][end][3] = expandTo8(endpoints[subset][end][3], alphaBits);
        }
    }

    const std::array<int, 16> primary = readIndices(bits, mode.indexBits, mode.subsets, partition);
    std::array<int, 16> secondary{};
    if (mode.secondaryBits)
        secondary = readIndices(bits, mode.secondaryBits, 1, 0);
    // Mode 4's selection bit gives colour the secondary indices and alpha the primary.
    const bool swapped = selection == 1;
    const quint8 *colourWeights = weightsOf(swapped ? mode.secondaryBits : mode.indexBits);
    const quint8 *alphaWeights =
            weightsOf(mode.secondaryBits && !swapped ? mode.secondaryBits : mode.indexBits);
    for (int pixel = 0; pixel < 16; ++pixel) {
        const int subset = bcSubsetOf(mode.subsets, partition, pixel);
        const int *from = endpoints[subset][0];
        const int *to = endpoints[subset][1];
        const int colourIndex = swapped ? secondary[pixel] : primary[pixel];
        const int alphaIndex = mode.secondaryBits && !swapped ? secondary[pixel] : primary[pixel];
        int value[4];
        for (int channel = 0; channel < 3; ++channel)
            value[channel] = interpolate(from[channel], to[channel], colourWeights[colourIndex]);
        value[3] = interpolate(from[3], to[3], alphaWeights[alphaIndex]);
        if (rotation > 0)
            std::swap(value[3], value[rotation - 1]);
        for (int channel = 0; channel < 4; ++channel)
            rgba[pixel * 4 + channel] = quint8(value[channel]);
    }
}

void decodeBc6hBlock(const quint8 *block, bool isSigned, quint16 *rgb)
{
    BlockBits bits(block);
    int modeValue = bits.read(2);
    if (modeValue >= 2)
        modeValue |= bits.read(3) << 2;
    const Bc6hMode *mode = nullptr;
    for (const Bc6hMode &candidate : Bc6hModes) {
        if (candidate.value == modeValue)
            mode = &candidate;
    }
    if (!mode) {
        std::fill(rgb, rgb + 48, quint16(0));
        return;
    }

    int fields[13] = {};
    for (int i = 0; i < mode->layoutSize; ++i) {
        const FieldBits &run = mode->layout[i];
        const int step = run.a >= run.b ? 1 : -1;
        for (int bit = run.b;; bit += step) {
            fields[run.field] |= bits.readBit() << bit;
            if (bit == run.a)
                break;
        }
    }
    // [endpoint: W, X, Y, Z][channel]
    int endpoints[4][3];
    for (int end = 0; end < 4; ++end) {
        for (int channel = 0; channel < 3; ++channel)
            endpoints[end][channel] = fields[end * 3 + channel];
    }
    const int ends = mode->subsets * 2;
    for (int channel = 0; channel < 3; ++channel) {
        if (isSigned)
            endpoints[0][channel] = signExtend(endpoints[0][channel], mode->baseBits);
        for (int end = 1; end < ends; ++end) {
            if (mode->transformed || isSigned)
                endpoints[end][channel] = signExtend(endpoints[end][channel], mode->deltaBits[channel]);
        }
        if (mode->transformed) {
            const int mask = (1 << mode->baseBits) - 1;
            for (int end = 1; end < ends; ++end) {
                endpoints[end][channel] = (endpoints[0][channel] + endpoints[end][channel]) & mask;
                if (isSigned)
                    endpoints[end][channel] = signExtend(endpoints[end][channel], mode->baseBits);
            }
        }
        for (int end = 0; end < ends; ++end)
            endpoints[end][channel] = unquantize(endpoints[end][channel], mode->baseBits, isSigned);
    }

    const int partition = fields[D];
    const int indexBits = mode->subsets == 2 ? 3 : 4;
    const std::array<int, 16> indices = readIndices(bits, indexBits, mode->subsets, partition);
    const quint8 *weights = weightsOf(indexBits);
    for (int pixel = 0; pixel < 16; ++pixel) {
        const int subset = bcSubsetOf(mode->subsets, partition, pixel);
        for (int channel = 0; channel < 3; ++channel) {
            const int value = interpolate(endpoints[subset * 2][channel],
                                          endpoints[subset * 2 + 1][channel], weights[indices[pixel]]);
            rgb[pixel * 3 + channel] = finishUnquantize(value, isSigned);
        }
    }
}
