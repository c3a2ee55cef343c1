v=$(%resolve_s echo hi)
