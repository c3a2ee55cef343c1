
%resolve -p printf "a\\nb (\\n"
