#pragma once

#include <QtGlobal>

// The block formats of Direct3D 11 that libsquish does not decode: BC6H (HDR colour) and BC7
// (colour and alpha), each 16 bytes for 4 × 4 pixels, decoded as Direct3D decodes them. A block
// of a reserved mode decodes as Direct3D has it: BC7 to transparent black, BC6H to black.

// The block's 16 pixels, row by row, as red, green, blue and alpha of 8 bits each.
void decodeBc7Block(const quint8 *block, quint8 *rgba);

// The block's 16 pixels, row by row, as red, green and blue half floats (their bits); signed
// for BC6H_SF16, else unsigned (BC6H_UF16).
void decodeBc6hBlock(const quint8 *block, bool isSigned, quint16 *rgb);

// The partition of the 16 pixels into subsets that the partition tables of BC6H and BC7 give:
// for 2 or 3 subsets and a partition number of 0 to 63, the subset of each pixel.
int bcSubsetOf(int subsets, int partition, int pixel);
// The pixel whose index has a bit less: the first of subset 0, and one chosen for each other.
int bcAnchorOf(int subsets, int partition, int subset);
