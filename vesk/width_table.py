#!/usr/bin/env python3
"""Writes vesk/width_table.cpp, the code point ranges that take 0 or 2 columns.

Run it from the top folder when the Unicode version of Python's unicodedata
should be taken over: python3 vesk/width_table.py > vesk/width_table.cpp
"""
import sys
import unicodedata


def zero(cp):
    # Combining and enclosing marks, format characters (but the soft hyphen,
    # which terminals show), and the Hangul vowels and finals that join the
    # syllable before them.
    if 0x1160 <= cp <= 0x11FF or 0xD7B0 <= cp <= 0xD7FF:
        return True
    cat = unicodedata.category(chr(cp))
    return cat in ("Mn", "Me") or (cat == "Cf" and cp != 0xAD)


def wide(cp):
    if 0xD800 <= cp <= 0xDFFF:
        return False
    return unicodedata.east_asian_width(chr(cp)) in ("W", "F")


def ranges(test):
    out, start = [], None
    for cp in range(0x110000):
        if test(cp):
            if start is None:
                start = cp
        elif start is not None:
            out.append((start, cp - 1))
            start = None
    if start is not None:
        out.append((start, 0x10FFFF))
    return out


def table(name, rs):
    lines = [f"const range {name}[] = {{"]
    for lo, hi in rs:
        lines.append(f"    {{0x{lo:04X}, 0x{hi:04X}}},")
    lines.append("};")
    return "\n".join(lines)


print(f"""// The code points that terminals show in 0 or 2 columns (Unicode {unicodedata.unidata_version}).
// Written by vesk/width_table.py; not edited by hand.
#include "width_table.hpp"

namespace vesk {{

// clang-format off
{table("zero_width", ranges(zero))}

{table("double_width", [r for r in ranges(wide)])}
// clang-format on

const std::span<const range> zero_width_ranges(zero_width);
const std::span<const range> double_width_ranges(double_width);

}}  // namespace vesk""")
