#pragma once

#include <QtGlobal>

#include <algorithm>
#include <bit>

// Which of a texture's images is asked for: its mip level (0 the largest), its cube face (an
// index into the faces the texture holds) and its array layer, or its slice where the texture
// is a volume. A plain image has only 0, 0, 0.
struct Subimage
{
    int level = 0;
    int face = 0;
    int layer = 0;  // the array layer, or the volume's slice at that level

    friend bool operator==(const Subimage &, const Subimage &) = default;
};

// How many images a texture holds beside its first: for a DDS file its mip levels, cube faces,
// array layers and volume slices; for every other image one of each.
struct TextureLayout
{
    // The faces of a cube map, in the order a DDS file stores them: +X, −X, +Y, −Y, +Z, −Z.
    enum Face : quint8 {
        PositiveX = 0x01,
        NegativeX = 0x02,
        PositiveY = 0x04,
        NegativeY = 0x08,
        PositiveZ = 0x10,
        NegativeZ = 0x20,
    };

    int levels = 1;
    quint8 faces = 0;  // the Face bits of a cube map's faces that are there; 0: no cube map
    int layers = 1;    // of an array
    int depth = 1;     // a volume's slices at level 0; 1 for every other texture

    int faceCount() const { return faces == 0 ? 1 : std::popcount(faces); }
    bool isVolume() const { return depth > 1; }
    // The slices of a volume at level.
    int slicesAt(int level) const { return std::max(1, depth >> level); }
    // Whether subimage is one of the texture's.
    bool holds(const Subimage &subimage) const
    {
        return subimage.level >= 0 && subimage.level < levels && subimage.face >= 0
                && subimage.face < faceCount() && subimage.layer >= 0
                && subimage.layer < (isVolume() ? slicesAt(subimage.level) : layers);
    }

    friend bool operator==(const TextureLayout &, const TextureLayout &) = default;
};
