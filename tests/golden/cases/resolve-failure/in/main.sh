echo a
%resolve false
