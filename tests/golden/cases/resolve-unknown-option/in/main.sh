%resolve -q echo hi
