%resolve true
