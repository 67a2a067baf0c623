#!/usr/bin/python3
# Writes the DDS files of tst_ddsreader's table and, beside each, the pixels that an independent
# decoder, Pillow's (python3-pil, `scripts/install-deps --fixtures`), makes of it, as a PNG. The
# blocks are random, from a fixed seed: every mode of BC6H and BC7 comes up, with every
# partition, and the colour modes of BC1. Where Pillow 9.4 strays from Direct3D's definition
# the files leave the blocks out: BC7's reserved mode (Direct3D: all zero; Pillow: opaque
# black) and the signed BC6H modes that transform their endpoints (Pillow leaves a negative
# endpoint unextended), which tst_ddsreader checks against blocks of its own. Run from
# anywhere; it writes into its own folder:
#   tests/data/dds/make_reference.py
import os
import random
import struct

from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
DDSD = 0x1 | 0x2 | 0x4 | 0x1000  # caps, height, width, pixel format
FOURCC = 0x4
RGB = 0x40
ALPHAPIXELS = 0x1
LUMINANCE = 0x20000


def header(width, height, pf_flags, fourcc=b"\0\0\0\0", bits=0, masks=(0, 0, 0, 0), dxgi=None):
    pixel_format = struct.pack("<II4sI4I", 32, pf_flags, fourcc, bits, *masks)
    data = struct.pack("<4sIIIIIII", b"DDS ", 124, DDSD, height, width, 0, 0, 1)
    data += b"\0" * 44 + pixel_format + struct.pack("<IIIII", 0x1000, 0, 0, 0, 0)
    if dxgi is not None:
        data += struct.pack("<IIIII", dxgi, 3, 0, 1, 0)
    return data


def bc7_block(rng, index):
    block = bytearray(rng.randbytes(16))
    mode = index % 8
    block[0] = ((block[0] << (mode + 1)) | (1 << mode)) & 0xFF
    return bytes(block)


# Every mode, and a reserved one; of the signed ones those that do not transform.
BC6H_MODES = [0x00, 0x01, 0x02, 0x06, 0x0A, 0x0E, 0x12, 0x16, 0x1A, 0x1E, 0x03, 0x07, 0x0B, 0x0F, 0x13]
BC6H_SIGNED_MODES = [0x03, 0x1E]


def bc6h_block(rng, index, modes=BC6H_MODES):
    block = bytearray(rng.randbytes(16))
    mode = modes[index % len(modes)]
    bits = 2 if mode < 2 else 5
    block[0] = (block[0] & ~((1 << bits) - 1) & 0xFF) | mode
    return bytes(block)


def random_blocks(rng, count, size, make=None):
    return b"".join(make(rng, i) if make else rng.randbytes(size) for i in range(count))


def write(name, data):
    path = os.path.join(HERE, name + ".dds")
    with open(path, "wb") as file:
        file.write(data)
    with Image.open(path) as image:
        image.convert("RGBA").save(os.path.join(HERE, name + ".png"))


def main():
    rng = random.Random(30)
    # 60 × 36 pixels: 15 × 9 blocks, the last column and row of blocks whole in the file.
    width, height = 60, 36
    blocks = (width // 4) * (height // 4)
    for name, fourcc, size in (("dxt1", b"DXT1", 8), ("dxt3", b"DXT3", 16), ("dxt5", b"DXT5", 16),
                               ("ati1", b"ATI1", 8), ("ati2", b"ATI2", 16)):
        write(name, header(width, height, FOURCC, fourcc) + random_blocks(rng, blocks, size))
    # 64 × 64 pixels: 256 blocks, every mode many times.
    for name, dxgi, make in (("bc6h_uf16", 95, bc6h_block),
                             ("bc6h_sf16", 96, lambda rng, i: bc6h_block(rng, i, BC6H_SIGNED_MODES)),
                             ("bc7", 98, bc7_block)):
        write(name, header(64, 64, FOURCC, b"DX10", dxgi=dxgi) + random_blocks(rng, 256, 16, make))
    # The formats of masks that Pillow reads.
    write("r8g8b8", header(7, 5, RGB, bits=24, masks=(0xFF0000, 0xFF00, 0xFF, 0)) + rng.randbytes(7 * 5 * 3))
    write("a8r8g8b8", header(7, 5, RGB | ALPHAPIXELS, bits=32,
                             masks=(0xFF0000, 0xFF00, 0xFF, 0xFF000000)) + rng.randbytes(7 * 5 * 4))
    write("l8", header(7, 5, LUMINANCE, bits=8, masks=(0xFF, 0, 0, 0)) + rng.randbytes(7 * 5))


main()
