# shells: bash
{ echo out; echo err >&2; } |& tr a-z A-Z
