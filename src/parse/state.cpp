// The standing parser state, used when a parse function is called outside `parse`.
#include "state.hpp"

parser_state parser_state::standing_;
parser_state* parser_state::current_ = &parser_state::standing_;
