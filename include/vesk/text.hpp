#pragma once
// Texts as a terminal shows them: their width in columns, and controls made visible.
#include <cstddef>
#include <string>
#include <string_view>

namespace vesk {

/// The columns that `text` takes on a terminal, read as UTF-8 whatever the
/// locale: East Asian wide characters take 2, combining marks 0, every other
/// character 1, and so does each byte that is not part of a valid UTF-8 character.
size_t display_width(std::string_view text);

/// `text` with each C0 control but tab, DEL and each UTF-8 C1 control written as
/// an escape: `\n`, `\r` and the other C escapes by letter, the rest as `\xHH`
/// per byte (`\x1b`, `\x7f`, `\xc2\x9b`). Everything else is kept.
std::string escape_controls(std::string_view text);

}  // namespace vesk
