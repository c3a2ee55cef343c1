alias hi='echo hi'
hi there 2>/dev/null || echo no alias
